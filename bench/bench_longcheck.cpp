// Checking long programs: for programs of 10 000, 50 000 and 100 000 lines
// with one undeclared name near the end, the time from the check runner's
// start to its result, and from the Check Program command to the list
// filled in the window, less the time a68g itself ran in that check (a
// wrapper takes the time around it): what the IDE adds (counting tokens,
// writing the copy, starting a68g, reading its report). a68g's own time
// varies from run to run by more than that, so it is taken in each check.
// Also `a68g --check` run directly on the same file with the same heap and
// C stack, the heap the IDE gives a68g and the time to count the tokens
// that size it; and the window's figure for the same program without the
// error, whose list has no row to give a hint (a hint reads the whole text).
// Medians of 3, interleaved.
#include "app/diagnosticlist.h"
#include "app/tt_mainform.h"
#include "benchutil.h"
#include "document/document.h"
#include "editor/sourceeditor.h"
#include "toolchain/a68groom.h"
#include "toolchain/checkrunner.h"
#include "toolchain/platformshell.h"
#include "toolchain/programcheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int Runs = 3;

// A program of `lines` lines with one undeclared tag near its end.
QByteArray program(int lines)
{
    return bench::statementsProgram(lines, "print ((undeclared, newline))");
}

// a68g alone, as the runner starts it: the same options and stack.
bool direct(const QString& a68g, const QString& file, const A68gRoom& room)
{
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    const qint64 stack = room.stackBytes;
    p.setChildProcessModifier([stack] {
        rlimit limit;
        if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < rlim_t(stack)) {
            limit.rlim_cur = rlim_t(stack);
            ::setrlimit(RLIMIT_STACK, &limit);
        }
    });
    p.start(a68g, QStringList{QStringLiteral("--check")} + room.arguments() + QStringList{file});
    return p.waitForFinished(600000) && p.exitCode() == 1 && p.readAllStandardOutput().contains("undeclared");
}

// A wrapper named a68g that runs the real one and writes the nanoseconds
// before and after it to `log`.
QString timingWrapper(const QString& folder, const QString& a68g, const QString& log)
{
    const QString path = folder + QStringLiteral("/a68g");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\ns=$(date +%s%N)\n'" + QFile::encodeName(a68g) + "' \"$@\"\nrc=$?\n"
            "echo \"$s $(date +%s%N)\" >> '" + QFile::encodeName(log) + "'\nexit $rc\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// The milliseconds the last line of the wrapper's log spans.
double lastA68gMs(const QString& log)
{
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    const QList<QByteArray> times = lines.last().split(' ');
    return times.size() == 2 ? (times[1].toLongLong() - times[0].toLongLong()) / 1e6 : 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString a68g = QStandardPaths::findExecutable(QStringLiteral("a68g"));
    if (a68g.isEmpty()) {
        std::fprintf(stderr, "a68g not found\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("times"));
    const QString wrapped = timingWrapper(dir.path(), a68g, log);
    for (const int lines : {10000, 50000, 100000}) {
        const QByteArray text = program(lines);
        const QString document = dir.filePath(QStringLiteral("prog%1.a68").arg(lines));
        QFile f(document);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return 1;
        f.close();

        std::vector<double> roomMs;
        A68gRoom room;
        for (int i = 0; i < 9; ++i) {
            QElapsedTimer t;
            t.start();
            room = a68gRoomFor(text);
            roomMs.push_back(t.nsecsElapsed() / 1e6);
        }

        FakeDialogs dialogs;
        bench::answerAtOnce(dialogs);
        const std::unique_ptr<Shell> shell = makePlatformShell();
        TTMainForm form(dialogs, *shell);
        form.state().A68Compiler = wrapped;
        form.document().SetFileName(document);
        form.editWin()->setDocumentText(text, true);
        form.check().setAsYouType(false);
        QEventLoop listLoop;
        QObject::connect(&form.diagnostics(), &DiagnosticList::changed, &listLoop, &QEventLoop::quit);

        CheckRunner runner;
        std::vector<double> directMs, runnerMs, windowMs, ownMs, runnerAddedMs, windowAddedMs, cleanAddedMs;
        QByteArray clean = text;
        clean.replace("undeclared", "x");
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer t;
            t.start();
            if (!direct(a68g, document, room)) {
                std::fprintf(stderr, "a68g failed on %d lines\n", lines);
                return 1;
            }
            directMs.push_back(t.nsecsElapsed() / 1e6);

            t.start();
            runner.start(wrapped, text, document);
            const CheckResult result = runner.waitForResult();
            runnerMs.push_back(t.nsecsElapsed() / 1e6);
            ownMs.push_back(lastA68gMs(log));
            runnerAddedMs.push_back(runnerMs.back() - ownMs.back());
            if (result.status != CheckStatus::Checked || result.diagnostics.size() != 1) {
                std::fprintf(stderr, "check failed on %d lines: %s\n", lines, result.output.left(200).constData());
                return 1;
            }

            form.diagnosticModel().clear();
            t.start();
            form.checkProgramMenuItemClick();
            listLoop.exec();
            windowMs.push_back(t.nsecsElapsed() / 1e6);
            windowAddedMs.push_back(windowMs.back() - lastA68gMs(log));
            if (form.errorListBox()->count() != 1) {
                std::fprintf(stderr, "the list has %d rows for %d lines\n", form.errorListBox()->count(), lines);
                return 1;
            }

            form.editWin()->setDocumentText(clean, true);
            form.diagnosticModel().clear();
            t.start();
            form.checkProgramMenuItemClick();
            listLoop.exec();
            cleanAddedMs.push_back(t.nsecsElapsed() / 1e6 - lastA68gMs(log));
            form.editWin()->setDocumentText(text, true);
        }
        std::printf("long check lines=%d kb=%lld tokens=%lld heap_mb=%d stack_mb=%lld count_tokens_ms=%.2f\n", lines,
                    static_cast<long long>(text.size() / 1024), static_cast<long long>(room.tokens), room.heapMegabytes,
                    static_cast<long long>(room.stackBytes >> 20), bench::median(roomMs));
        std::printf("long check lines=%d a68g_alone_ms=%.0f a68g_in_check_ms=%.0f runner_ms=%.0f added_ms=%.1f "
                    "window_ms=%.0f window_added_ms=%.1f clean_window_added_ms=%.1f\n",
                    lines, bench::median(directMs), bench::median(ownMs), bench::median(runnerMs),
                    bench::median(runnerAddedMs), bench::median(windowMs), bench::median(windowAddedMs),
                    bench::median(cleanAddedMs));
        std::fflush(stdout);
    }
    return 0;
}
