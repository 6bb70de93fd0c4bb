// The output pane: a program printing 50 MB, from the command to its exit
// status shown, against a68g alone writing to /dev/null, with the window's
// longest stall meanwhile; how soon Stop ends a program that prints without
// end and one that waits for input; and the memory the window holds after
// 200 MB of output.
#include "app/outputpane.h"
#include "app/tt_mainform.h"
#include "benchutil.h"
#include "core/idestate.h"
#include "document/document.h"
#include "editor/sourceeditor.h"
#include "recordingshell.h"
#include "testutil.h"
#include "toolchain/programrun.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// Lines of 50 bytes, `lines` of them.
QByteArray printer(qint64 lines)
{
    // The literal has 49 characters and newline adds one, so 1000000 lines make 50,000,000 bytes
    // and 4000000 lines make 200,000,000.
    return "FOR i TO " + QByteArray::number(lines) +
           " DO print ((\"0123456789012345678901234567890123456789012345678\", newline)) OD\n";
}

// Resident memory of this process in MB, taken from the kB figure in /proc; 0 where that file
// can't be opened or has no such line.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // For example, "VmRSS:   20480 kB" loses its six-character label, is trimmed to "20480 kB",
    // and its first word gives 20.0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The baseline for the pane: the clock starts after the source is written, so it covers process
// start, the run and the exit, with no time limit.
double a68gAloneMs(const QString& folder, const QByteArray& program)
{
    const QString file = folder + QStringLiteral("/alone.a68");
    bench::writeFile(file, program);
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(a68g(), {file});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

// The form is built from dialogs and shell, so they are declared before it and outlive it on
// destruction.
struct Window {
    FakeDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<TTMainForm> form;
    Window()
    {
        // Set before the form is built, so that a dialog raised during construction is answered
        // too.
        bench::answerAtOnce(dialogs);
        form = std::make_unique<TTMainForm>(dialogs, shell);
        form->state().A68Compiler = a68g();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            std::fprintf(stderr, "the window did not show\n");
    }
    // The body runs before the members are destroyed, so the form is still there to be cleared.
    ~Window() { form->document().ClearEditWin(); }
    // Replaces the editor's text and triggers the menu action as a user would; callers then wait
    // on running() for the end.
    void run(const QByteArray& program)
    {
        form->editWin()->setDocumentText(program, true);
        form->findChild<QAction*>(QStringLiteral("runInOutputPaneMenuItem"))->trigger();
    }
    bool running() const { return form->outputPane().isRunning(); }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (a68g().isEmpty()) {
        std::fprintf(stderr, "a68g is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    // The folder is declared before the window, so it is removed only after the window is gone.
    QDir::setCurrent(dir.path());
    Window w;

    const QByteArray fifty = printer(1000000);
    for (int round = 0; round < 3; ++round) {
        const double alone = a68gAloneMs(dir.path(), fifty);
        bench::StallMeter meter;
        QElapsedTimer t;
        double pane = 0;
        // The 50 is only a label for the printed line. The inner clock gives the pane's time
        // without the meter's last round of events.
        meter.measure("50 MB in the pane", 50, [&] {
            t.start();
            w.run(fifty);
            bench::waitFor([&] { return !w.running(); });
            pane = t.nsecsElapsed() / 1e6;
        });
        std::printf("50 MB: pane %.0f ms, a68g alone to /dev/null %.0f ms: %.2fx\n", pane, alone, pane / alone);
    }

    // The 0 or 1 selects the sign that a program is under way: output has arrived, or it is
    // waiting for input. Stop is timed only from then.
    for (const auto& [what, program, ready] :
         {std::tuple<const char*, QByteArray, int>{"an endless printer", printer(1000000000), 0},
          {"a program waiting for input", "BEGIN STRING s; read (s) END\n", 1}}) {
        QList<double> latencies;
        for (int round = 0; round < 10; ++round) {
            w.run(program);
            if (ready == 0)
                bench::waitFor([&] { return w.form->outputPane().view().pendingBytes() > 0 ||
                                     w.form->outputPane().view().text().size() > 100; });
            else
                bench::waitFor([&] { return w.form->program().isWaitingForInput(); });
            QElapsedTimer t;
            t.start();
            w.form->findChild<QAction*>(QStringLiteral("stopProgramMenuItem"))->trigger();
            bench::waitFor([&] { return !w.running(); });
            latencies << t.nsecsElapsed() / 1e6;
        }
        // With ten sorted figures, index 5 is the sixth smallest, the upper of the middle two.
        std::sort(latencies.begin(), latencies.end());
        std::printf("Stop, %s: median %.1f ms, worst %.1f ms (10 runs)\n", what, latencies[5], latencies.back());
    }

    // Taken after the earlier runs, so it includes what they left in memory.
    const double before = residentMB();
    w.run(printer(4000000));
    bench::waitFor([&] { return !w.running(); });
    // Flushed before the figures are read, so that output still pending is not left out of the
    // text's size.
    w.form->outputPane().view().flush();
    std::printf("memory after 200 MB of output: %.0f MB resident, %.0f MB before; the pane holds %.1f MB\n",
                residentMB(), before, w.form->outputPane().view().text().size() / 1048576.0);
    return 0;
}
