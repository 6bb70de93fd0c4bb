// a68g diagnostics: parsing an output of 10 000 diagnostic blocks, next to
// only splitting that output into lines; and the check round trip (runner
// start to result) for programs of about 100, 1000 and 5000 lines, next to
// `a68g --check` run directly on the same file, and the time start() holds
// the event loop. Medians.
#include "text/a68gdiagnostics.h"
#include "toolchain/checkrunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// a68g's rendering of a source line: a tab to the next stop of 8, other
// bytes that are not printable ASCII as \xx.
QByteArray rendered(const QByteArray& line)
{
    QByteArray out;
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b == '\t')
            out += QByteArray(8 - out.size() % 8, ' ');
        else if (b >= 0x20 && b < 0x7f)
            out += c;
        else
            out += '\\' + QByteArray::number(b, 16).rightJustified(2, '0');
    }
    return out;
}

struct Generated {
    QByteArray source;
    QByteArray output;
    int diagnostics = 0;
};

// A source with a block for each of `blocks` lines: plain lines with two
// errors, lines with a tab and non-ASCII text and one error, and warnings,
// printed as a68g prints them.
Generated generate(int blocks)
{
    Generated g;
    g.source = "BEGIN\n";
    for (int i = 0; i < blocks; ++i) {
        const int number = i + 2;
        const QByteArray n = QByteArray::number(i);
        QByteArray line;
        QList<QByteArray> tags;
        switch (i % 3) {
        case 0: line = "  INT x" + n + " := y" + n + " + z;"; tags = {"y" + n, "z"}; break;
        case 1: line = "\tSTRING s" + n + " := \"gr\xc3\xb6\xc3\x9f" "e\";\tw" + n + " := s" + n + ";"; tags = {"w" + n}; break;
        default: line = "  INT unused" + n + " := 1;"; tags = {"unused" + n}; break;
        }
        g.source += line + "\n";
        const QByteArray echo = rendered(line);
        g.output += QByteArray::number(number % 100000).leftJustified(5, ' ') + ' ' + echo + '\n';
        QByteArray marker(echo.size(), ' ');
        for (int t = 0; t < tags.size(); ++t)
            marker[echo.indexOf(" " + tags[t]) + 1] = char('1' + t);
        g.output += "      " + marker + '\n';
        for (int t = 0; t < tags.size(); ++t) {
            const QByteArray severity = i % 3 == 2 ? "warning" : "error";
            g.output += "a68g: " + severity + ": " + QByteArray::number(t + 1) + ": tag \"" + tags[t] +
                        "\" has not been declared properly, in closed-clause starting at \"BEGIN\" in line 1.\n";
            ++g.diagnostics;
        }
    }
    g.source += "SKIP\nEND\n";
    return g;
}

void benchParse()
{
    const int blocks = 10000;
    const Generated g = generate(blocks);
    std::vector<double> parseMs, splitMs;
    QList<A68gDiagnostic> found;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer t;
        t.start();
        QList<A68gDiagnostic> parsed = parseA68gDiagnostics(g.output, QStringLiteral("a68g"), g.source);
        parseMs.push_back(t.nsecsElapsed() / 1e6);
        // The last run's list is freed outside the clock: an IDE keeps it.
        found = std::move(parsed);
        t.start();
        const qsizetype lines = g.output.split('\n').size();
        splitMs.push_back(t.nsecsElapsed() / 1e6);
        if (lines < blocks)
            std::exit(1);
    }
    // Every place found exactly: the generated output is what a68g prints.
    const bool allExact = std::all_of(found.begin(), found.end(), [](const A68gDiagnostic& d) { return d.columnExact; });
    if (found.size() != g.diagnostics || !allExact) {
        std::fprintf(stderr, "parsed %lld diagnostics of %d, all exact: %d\n", static_cast<long long>(found.size()),
                     g.diagnostics, allExact);
        std::exit(1);
    }
    std::printf("parse blocks=%d diagnostics=%d output_kb=%lld parse_ms=%.2f split_lines_ms=%.2f\n", blocks,
                g.diagnostics, static_cast<long long>(g.output.size() / 1024), median(parseMs), median(splitMs));
    std::fflush(stdout);
}

// A program of `lines` lines with one undeclared tag near its end.
QByteArray program(int lines)
{
    QByteArray text = "BEGIN\n  INT x := 0;\n";
    for (int i = 0; i < lines - 4; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 8) {
        case 5: text += "  IF x > " + n + " THEN x -:= 1 FI;\n"; break;
        case 7: text += "  print ((x, newline));\n"; break;
        default: text += "  x +:= " + n + ";\n"; break;
        }
    }
    return text + "  print ((undeclared, newline))\nEND\n";
}

int benchRoundTrip(const QString& a68g)
{
    QTemporaryDir dir;
    for (const int lines : {100, 1000, 5000}) {
        const QByteArray text = program(lines);
        const QString document = dir.filePath(QStringLiteral("prog%1.a68").arg(lines));
        QFile f(document);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return 1;
        f.close();

        CheckRunner runner;
        CheckResult result;
        QEventLoop loop;
        QObject::connect(&runner, &CheckRunner::finished, &loop, [&](const CheckResult& r) {
            result = r;
            loop.quit();
        });
        // Interleaved, so that both see the same load on the machine.
        std::vector<double> directMs, runnerMs, startMs;
        for (int run = 0; run < 9; ++run) {
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.setStandardInputFile(QProcess::nullDevice());
            p.start(a68g, {QStringLiteral("--check"), document});
            if (!p.waitForFinished(120000) || p.readAllStandardOutput().isEmpty()) {
                std::fprintf(stderr, "a68g failed on %d lines\n", lines);
                return 1;
            }
            directMs.push_back(t.nsecsElapsed() / 1e6);

            t.start();
            runner.start(a68g, text, document);
            // The part that holds the event loop: writing the file, starting a68g.
            startMs.push_back(t.nsecsElapsed() / 1e6);
            loop.exec();
            runnerMs.push_back(t.nsecsElapsed() / 1e6);
            if (result.status != CheckStatus::Checked || result.diagnostics.size() != 1) {
                std::fprintf(stderr, "check failed on %d lines\n", lines);
                return 1;
            }
        }
        const double viaRunner = median(runnerMs), direct = median(directMs);
        std::printf("check lines=%d runner_ms=%.1f a68g_ms=%.1f added_ms=%.1f (of which in start() start_ms=%.2f)\n",
                    lines, viaRunner, direct, viaRunner - direct, median(startMs));
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    benchParse();
    const QString a68g = QStandardPaths::findExecutable(QStringLiteral("a68g"));
    if (a68g.isEmpty()) {
        std::fprintf(stderr, "a68g not found\n");
        return 1;
    }
    return benchRoundTrip(a68g);
}
