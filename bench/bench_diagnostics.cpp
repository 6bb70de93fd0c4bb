// a68g diagnostics: parsing an output of 10 000 diagnostic blocks, next to
// only splitting that output into lines; the hints for 1000 diagnostics
// on a program of 10 000 lines; the check round trip for programs
// of about 100, 1000 and 5000 lines, from the runner's start to its result
// and from the Check Program command to the list filled in the window, next
// to `a68g --check` run directly on the same file, and the time start()
// holds the event loop; and a typed character at the end of a 10 MB text
// with checking as you type on, next to off. Medians.
#include "app/diagnosticlist.h"
#include "app/tt_mainform.h"
#include "benchutil.h"
#include "placeddiagnostic.h"
#include "document/document.h"
#include "editor/sourceeditor.h"
#include "text/a68gdiagnostics.h"
#include "text/diagnostichints.h"
#include "toolchain/checkrunner.h"
#include "toolchain/platformshell.h"
#include "toolchain/programcheck.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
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
                g.diagnostics, static_cast<long long>(g.output.size() / 1024), bench::median(parseMs), bench::median(splitMs));
    std::fflush(stdout);
}

// A program of about 10 000 lines in procedures of 20 lines, each with
// names of its own, and 1000 diagnostics on it of the kinds a learner
// meets: slips of names (the did-you-mean's search), missing separators,
// unused names, an unclosed IF, coercions and runtime errors.
struct HintCase {
    QByteArray source;
    QList<A68gDiagnostic> diagnostics;
};

HintCase hintCase()
{
    HintCase c;
    c.source = "BEGIN\n";
    int line = 1;
    const auto add = [&](const QByteArray& text) {
        c.source += text + "\n";
        return ++line;
    };
    const auto diagnostic = [&](A68gSeverity severity, int at, int column, const QString& message) {
        c.diagnostics << placedDiagnostic(severity, at, column, message);
    };
    for (int p = 0; c.diagnostics.size() < 1000 || line < 9990; ++p) {
        const QByteArray n = QByteArray::number(p);
        add("  PROC proc" + n + " = (INT arg" + n + ", REAL scale" + n + ") REAL:");
        add("  BEGIN");
        const int declared = add("    INT count" + n + " := 0, total" + n + " := arg" + n + ";");
        add("    REAL sum" + n + " := 0;");
        add("    count" + n + " +:= 1; sum" + n + " +:= scale" + n + ";");
        const int typo = add("    cuont" + n + " := total" + n + ";");
        const int noSeparator = add("    sum" + n + " := sum" + n + " / 2");
        const int after = add("    print((sum" + n + ", newline));");
        add("    sum" + n);
        add("  END;");
        if (c.diagnostics.size() >= 1000)
            continue;
        const QString tag = "cuont" + QString::number(p);
        switch (p % 5) {
        case 0:
        case 1:
            diagnostic(A68gSeverity::Error, typo, 5,
                       "tag \"" + tag + "\" has not been declared properly, in closed-clause starting at \"BEGIN\" "
                       "in line 1.");
            break;
        case 2: diagnostic(A68gSeverity::Error, after, 5, "possibly a missing or erroneous separator nearby."); break;
        case 3:
            diagnostic(A68gSeverity::Warning, declared, 9,
                       "tag \"count" + QString::number(p) + "\" is not used, in VOID closed-clause starting at "
                       "\"BEGIN\" in line 1.");
            break;
        default:
            diagnostic(A68gSeverity::RuntimeError, noSeparator, 20,
                       "attempt at REAL division by zero, in VOID closed-clause starting at \"BEGIN\" in line 1.");
            break;
        }
    }
    add("  SKIP");
    c.source += "END\n";
    // One that the pair scan answers, and one a68g's words alone.
    A68gDiagnostic nesting;
    nesting.severity = A68gSeverity::Error;
    nesting.line = 1;
    nesting.column = 1;
    nesting.message = "incorrect nesting, check for missing or unmatched keyword.";
    c.diagnostics[1] = nesting;
    return c;
}

void benchHints()
{
    const HintCase c = hintCase();
    const int lines = int(c.source.count('\n'));
    std::vector<double> hintsMs, parseMs;
    int withHint = 0, withSuggestion = 0;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer t;
        t.start();
        const QList<std::optional<DiagnosticHint>> hints = hintsFor(c.diagnostics, c.source);
        hintsMs.push_back(t.nsecsElapsed() / 1e6);
        withHint = int(std::count_if(hints.begin(), hints.end(), [](const auto& h) { return h.has_value(); }));
        withSuggestion = int(std::count_if(hints.begin(), hints.end(),
                                           [](const auto& h) { return h && !h->suggestions.isEmpty(); }));
    }
    if (withHint < 900 || withSuggestion < 300) {
        std::fprintf(stderr, "hints for %d of %lld diagnostics, %d with names\n", withHint,
                     static_cast<long long>(c.diagnostics.size()), withSuggestion);
        std::exit(1);
    }
    std::printf("hints diagnostics=%lld lines=%d source_kb=%lld with_hint=%d with_names=%d hints_ms=%.2f\n",
                static_cast<long long>(c.diagnostics.size()), lines, static_cast<long long>(c.source.size() / 1024),
                withHint, withSuggestion, bench::median(hintsMs));
    std::fflush(stdout);
}

// A program of `lines` lines with one undeclared tag near its end.
QByteArray program(int lines)
{
    return bench::statementsProgram(lines, "print ((undeclared, newline))");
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

        FakeDialogs dialogs;
        bench::answerAtOnce(dialogs);
        const std::unique_ptr<Shell> shell = makePlatformShell();
        TTMainForm form(dialogs, *shell);
        form.state().A68Compiler = a68g;
        form.document().SetFileName(document);
        form.editWin()->setDocumentText(text, true);
        form.check().setAsYouType(false);
        QEventLoop listLoop;
        QObject::connect(&form.diagnostics(), &DiagnosticList::changed, &listLoop, &QEventLoop::quit);

        CheckRunner runner;
        // Interleaved, so that both see the same load on the machine.
        std::vector<double> directMs, runnerMs, startMs, windowMs;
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
            const CheckResult result = runner.waitForResult();
            runnerMs.push_back(t.nsecsElapsed() / 1e6);
            if (result.status != CheckStatus::Checked || result.diagnostics.size() != 1) {
                std::fprintf(stderr, "check failed on %d lines\n", lines);
                return 1;
            }

            // The command in the window, to the list filled.
            form.diagnosticModel().clear();
            t.start();
            form.checkProgramMenuItemClick();
            listLoop.exec();
            windowMs.push_back(t.nsecsElapsed() / 1e6);
            if (form.errorListBox()->count() != 1) {
                std::fprintf(stderr, "the list has %d rows for %d lines\n", form.errorListBox()->count(), lines);
                return 1;
            }
        }
        const double viaRunner = bench::median(runnerMs), direct = bench::median(directMs), window = bench::median(windowMs);
        std::printf("check lines=%d runner_ms=%.1f a68g_ms=%.1f added_ms=%.1f (of which in start() start_ms=%.2f)\n",
                    lines, viaRunner, direct, viaRunner - direct, bench::median(startMs));
        std::printf("check command to list filled lines=%d window_ms=%.1f a68g_ms=%.1f added_ms=%.1f\n", lines, window,
                    direct, window - direct);
        std::fflush(stdout);
    }
    return 0;
}

void typeChar(QWidget* editor)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
    QCoreApplication::processEvents();
    editor->repaint();
}

// Typing at the end of 10 MB in the window, checking as you type on and off
// in turns, with a68g chosen.
void benchTyping(const QString& a68g)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.a68"));
    bench::writeFile(path, bench::algolText(qint64(10) << 20));
    FakeDialogs dialogs;
    bench::answerAtOnce(dialogs);
    dialogs.defaultFile = path;
    const std::unique_ptr<Shell> shell = makePlatformShell();
    TTMainForm form(dialogs, *shell);
    form.state().A68Compiler = a68g;
    form.show();
    form.document().Open();
    SourceEditor* editor = form.editWin();
    editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
    editor->setFocus();
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    typeChar(editor);  // warm up the view at the end
    std::vector<double> costs[2];
    const int n = 40;
    for (int round = 0; round < 10; ++round)
        for (int on = 0; on < 2; ++on) {
            form.check().setAsYouType(on == 1);
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < n; ++i)
                typeChar(editor);
            costs[on].push_back(t.nsecsElapsed() / 1e6 / n);
        }
    std::printf("typed char at the end of 10 MB  check_as_you_type_on_ms=%.3f off_ms=%.3f\n", bench::median(costs[1]),
                bench::median(costs[0]));
    std::fflush(stdout);
    form.document().ClearEditWin();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchParse();
    benchHints();
    const QString a68g = QStandardPaths::findExecutable(QStringLiteral("a68g"));
    if (a68g.isEmpty()) {
        std::fprintf(stderr, "a68g not found\n");
        return 1;
    }
    const int rc = benchRoundTrip(a68g);
    if (rc != 0)
        return rc;
    benchTyping(a68g);
    return 0;
}
