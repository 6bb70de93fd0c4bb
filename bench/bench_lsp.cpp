// The language server through its real executable, as a client meets it:
// diagnostics published after a change, against a68g's own check of the
// same text (the budget: a68g's time and 30 ms, the half-second pause
// aside); completion and hover at 10 000 lines, just after an edit inside a
// name, after one that changes the structure, and with nothing changed
// (the budgets: 20 and 10 ms); and the server's memory over 10 000 edits
// (the budget: flat).
//
//   bench_lsp
#include "benchutil.h"
#include "lspsession.h"
#include "toolchain/a68groom.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <vector>

namespace {

constexpr int PauseMs = 500;  // the server's pause before a check

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures figures(const std::vector<double>& ms)
{
    return {bench::median(ms), ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end())};
}

double rssMB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

QJsonObject position(int line, int character)
{
    return {{"line", line}, {"character", character}};
}

QJsonObject at(const QString& uri, int line, int character)
{
    return {{"textDocument", QJsonObject{{"uri", uri}}}, {"position", position(line, character)}};
}

void insert(LspSession& server, const QString& uri, int version, int line, int character, const QString& text)
{
    server.notify("textDocument/didChange",
                  QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"version", version}}},
                              {"contentChanges", QJsonArray{QJsonObject{
                                                     {"range", QJsonObject{{"start", position(line, character)},
                                                                           {"end", position(line, character + int(text.isEmpty()))}}},
                                                     {"text", text}}}}});
}

// The program's lines, as the client counts them.
QList<QByteArray> linesOf(const QByteArray& text)
{
    return text.split('\n');
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString a68g = QStandardPaths::findExecutable(QStringLiteral("a68g"));
    if (a68g.isEmpty()) {
        std::fprintf(stderr, "a68g is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    // Diagnostics: a change that leaves a mistake, until its diagnostics
    // are published, the pause taken off; next to a68g --check alone.
    constexpr int Runs = 20;
    std::printf("# diagnostics after a change (budget: a68g's check and 30 ms), %d runs each, a ; typed at a line's "
                "start and taken back\n", Runs);
    // a68g as the check runs it: no options from the environment, a home
    // of its own, standard input the null device, the heap a long text
    // needs.
    QProcessEnvironment clean = env;
    clean.remove(QStringLiteral("A68G_OPTIONS"));
    clean.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    QDir().mkpath(dir.filePath(QStringLiteral("home")));
    for (const int lines : {100, 1000, 2000, 5000}) {
        const QByteArray text = bench::algolText(qint64(lines) * 62);
        const int line = int(linesOf(text).size()) / 2;
        // The two texts the runs go between: with a ; at a line's start (a
        // mistake) and without.
        qsizetype lineStart = 0;
        for (int l = 0; l < line; ++l)
            lineStart = text.indexOf('\n', lineStart) + 1;
        QByteArray mistake = text;
        mistake.insert(lineStart, ";");
        const QString file = dir.filePath(QStringLiteral("check%1.a68").arg(lines));
        const QString wrong = dir.filePath(QStringLiteral("wrong%1.a68").arg(lines));
        bench::writeFile(file, text);
        bench::writeFile(wrong, mistake);
        LspSession server(QStringLiteral(ZORVIK_EXECUTABLE), dir.path(), env);
        server.initialize(QJsonObject());
        const QString uri = QUrl::fromLocalFile(file).toString();
        server.notify("textDocument/didOpen",
                      QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"languageId", "algol68"}, {"version", 1},
                                                                {"text", QString::fromUtf8(text)}}}});
        server.notification("textDocument/publishDiagnostics", 120000);
        // Run by run, a68g alone and the server on the same text, so that
        // what else the machine does weighs on both alike.
        std::vector<double> alone, served;
        for (int run = 0; run < Runs; ++run) {
            const bool wrongText = run % 2 == 0;
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.setProcessEnvironment(clean);
            p.setWorkingDirectory(dir.filePath(QStringLiteral("home")));
            p.setStandardInputFile(QProcess::nullDevice());
            // With the heap the check gives a long text.
            p.start(a68g, QStringList{QStringLiteral("--check")} + a68gRoomFor(text).arguments()
                              + QStringList{wrongText ? wrong : file});
            p.waitForFinished(60000);
            alone.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            // The ; typed, then taken back.
            insert(server, uri, 2 + run, line, 0, wrongText ? QStringLiteral(";") : QString());
            server.notification("textDocument/publishDiagnostics", 120000);
            served.push_back(t.nsecsElapsed() / 1e6 - PauseMs);
        }
        const Figures a = figures(alone);
        const Figures s = figures(served);
        std::printf("%6d lines, %5.2f MB  a68g --check median %7.1f ms  published after the pause median %7.1f ms "
                    "(%+5.1f)  worst %7.1f ms (a68g's worst %7.1f)\n",
                    int(linesOf(text).size()), text.size() / 1048576.0, a.median, s.median, s.median - a.median,
                    s.worst, a.worst);
        std::fflush(stdout);
    }

    // Completion and hover at 10 000 lines.
    const QByteArray text = bench::algolText(10000 * 62);
    const QList<QByteArray> lines = linesOf(text);
    const QString file = dir.filePath(QStringLiteral("help.a68"));
    bench::writeFile(file, text);
    const QString uri = QUrl::fromLocalFile(file).toString();
    LspSession server(QStringLiteral(ZORVIK_EXECUTABLE), dir.path(), env);
    server.initialize(QJsonObject{{"textDocument", QJsonObject{{"hover", QJsonObject{{"contentFormat", QJsonArray{"markdown"}}}}}}});
    server.notify("textDocument/didOpen",
                  QJsonObject{{"textDocument", QJsonObject{{"uri", uri}, {"languageId", "algol68"}, {"version", 1},
                                                            {"text", QString::fromUtf8(text)}}}});
    // The last lines: "...STRING s := ...; INT count := UPB s;" and a use of count.
    int useLine = 0;
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].contains("count := UPB s")) {
            useLine = i;
            break;
        }
    const int countColumn = int(lines[useLine].indexOf("count")) + 2;
    // A new line after it where a name is being written.
    int version = 2;
    const int writeLine = useLine + 1;
    insert(server, uri, version++, writeLine, 0, QStringLiteral("co\n"));
    server.response(server.request("textDocument/completion", at(uri, writeLine, 2)));
    std::printf("# help at %d lines, %.2f MB, 100 runs (budgets: completion 20 ms, hover 10 ms)\n", int(lines.size()),
                text.size() / 1048576.0);
    struct Case {
        const char* what;
        void (*edit)(LspSession&, const QString&, int&, int);
    };
    const Case cases[] = {
        {"after a letter typed in a name",
         [](LspSession& s, const QString& u, int& v, int l) {
             insert(s, u, v++, l, 2, QStringLiteral("u"));
             insert(s, u, v++, l, 2, QString());
         }},
        {"after a ; typed and deleted",
         [](LspSession& s, const QString& u, int& v, int l) {
             insert(s, u, v++, l, 0, QStringLiteral(";"));
             insert(s, u, v++, l, 0, QString());
         }},
        // As a client asks once the mouse rests: the server has read the
        // names again meanwhile (it does 300 ms after changes pause).
        {"after a ; typed and deleted, 400 ms on",
         [](LspSession& s, const QString& u, int& v, int l) {
             insert(s, u, v++, l, 0, QStringLiteral(";"));
             insert(s, u, v++, l, 0, QString());
             QThread::msleep(400);
         }},
        {"unchanged", [](LspSession&, const QString&, int&, int) {}},
    };
    for (const Case& c : cases) {
        std::vector<double> completion, hover;
        for (int run = 0; run < 100; ++run) {
            c.edit(server, uri, version, writeLine);
            QElapsedTimer t;
            t.start();
            const QJsonObject items = server.response(server.request("textDocument/completion", at(uri, writeLine, 2)));
            completion.push_back(t.nsecsElapsed() / 1e6);
            if (items["result"]["items"].toArray().isEmpty()) {
                std::fprintf(stderr, "no completion\n");
                return 1;
            }
            c.edit(server, uri, version, writeLine);
            t.restart();
            const QJsonObject about = server.response(server.request("textDocument/hover", at(uri, useLine, countColumn)));
            hover.push_back(t.nsecsElapsed() / 1e6);
            if (about["result"].isNull()) {
                std::fprintf(stderr, "no hover\n");
                return 1;
            }
        }
        const Figures cf = figures(completion);
        const Figures hf = figures(hover);
        std::printf("%-40s completion median %7.3f ms worst %7.3f ms   hover median %7.3f ms worst %7.3f ms\n", c.what,
                    cf.median, cf.worst, hf.median, hf.worst);
        std::fflush(stdout);
    }

    // Memory over 10 000 edits: a letter typed somewhere and taken back,
    // at lines all over the text, a completion every hundred edits.
    const double start = rssMB(server.processId());
    std::printf("# memory over 10000 edits at %d lines (budget: flat)\n", int(lines.size()));
    std::printf("%6d edits  %7.1f MB resident\n", 0, start);
    double at1000 = 0;
    for (int edit = 1; edit <= 10000; ++edit) {
        const int line = (edit * 7919) % (int(lines.size()) - 2) + 1;
        insert(server, uri, version++, line, 0, edit % 2 ? QStringLiteral("x") : QString());
        if (edit % 100 == 0)
            server.response(server.request("textDocument/completion", at(uri, writeLine, 2)));
        if (edit == 1000 || edit == 5000 || edit == 10000) {
            const double mb = rssMB(server.processId());
            if (edit == 1000)
                at1000 = mb;
            std::printf("%6d edits  %7.1f MB resident\n", edit, mb);
            std::fflush(stdout);
        }
    }
    // The check once the edits pause, and what it holds afterwards.
    server.notification("textDocument/publishDiagnostics", 120000);
    const double end = rssMB(server.processId());
    std::printf("after the check  %7.1f MB resident (from 1000 to 10000 edits: %+.1f MB)\n", end, end - at1000);
    return 0;
}
