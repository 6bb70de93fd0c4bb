// Pretty printer: the time from OK on the wait message to the reformatted
// text being in the editor, next to `a68g --pretty-print` alone on the same
// file, for generated valid programs of about 100, 1000 and 5000 lines
// (a68g's default heap refuses programs much past 6000). Median of 7 runs.
#include "benchutil.h"

#include "core/idestate.h"
#include "app/tt_mainform.h"
#include "document/document.h"
#include "toolchain/platformshell.h"
#include "toolchain/prettyprinter.h"
#include "toolchain/messages.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 7;

// A valid program of `lines` lines, with CR LF as the IDE saves it, so
// that both runs read the same bytes.
QByteArray program(int lines)
{
    return bench::statementsProgram(lines, "print ((\"done\", newline))", "\r\n");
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
    QDir(dir.path()).mkpath("ide");

    for (const int lines : {100, 1000, 5000}) {
        const QString folder = dir.filePath(QStringLiteral("p%1").arg(lines));
        QDir().mkpath(folder);
        const QString source = folder + "/prog.a68";
        const QString alone = folder + "/alone.a68";
        for (const QString& path : {source, alone}) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(program(lines)) < 0)
                return 1;
        }

        QDir::setCurrent(dir.filePath("ide"));
        // OK is answered at once; the clock starts when the wait message is.
        QElapsedTimer okPressed;
        QString lastMessage;
        FakeDialogs dialogs;
        bench::answerAtOnce(dialogs, [&](const QString& text) {
            lastMessage = text;
            if (text == QLatin1String(PrettyWaitMsg))
                okPressed.start();
        });
        const std::unique_ptr<Shell> shell = makePlatformShell();
        TTMainForm form(dialogs, *shell);
        form.state().A68Compiler = a68g;
        dialogs.defaultFile = source;

        // Interleaved, so that both see the same load on the machine.
        std::vector<double> a68gMs, ideMs, loadMs;
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer t;
            t.start();
            QProcess p;
            p.setWorkingDirectory(folder);
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(a68g, {"--pretty-print", alone});
            if (!p.waitForFinished(120000) || !QFile::exists(folder + "/alone.f")) {
                std::fprintf(stderr, "a68g failed on %d lines\n", lines);
                return 1;
            }
            a68gMs.push_back(t.nsecsElapsed() / 1e6);

            // The same input as a68g alone had: the generated text, not the
            // last run's reformatted one.
            form.openMenuItemClick();
            form.newUnitpp()->click();
            // The command goes on once the script has ended.
            while (form.pretty().isRunning())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ideMs.push_back(okPressed.nsecsElapsed() / 1e6);
            if (lastMessage != QLatin1String(PrettyDoneMsg)) {
                std::fprintf(stderr, "not prettified: %d lines\n", lines);
                return 1;
            }
            // The part of it that is the editor taking in the result.
            t.start();
            form.document().LoadText(folder + "/alone.f");
            loadMs.push_back(t.nsecsElapsed() / 1e6);
            QFile::remove(folder + "/alone.f");
        }
        const double ide = bench::median(ideMs), bare = bench::median(a68gMs);
        std::printf("pretty lines=%d ide_ms=%.1f a68g_ms=%.1f added_ms=%.1f (of which editor load_ms=%.1f)\n", lines,
                    ide, bare, ide - bare, bench::median(loadMs));
        std::fflush(stdout);
    }
    return 0;
}
