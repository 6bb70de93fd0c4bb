// The debugger: a step, from the key to the arrow and the variables shown,
// against the monitor's own round trip for one command (a68g --debug driven
// over pipes directly); and the variables of a frame holding a 10 000-
// element row, from the stop to the tree filled.
#include "app/debugcontroller.h"
#include "app/debugviews.h"
#include "app/tt_mainform.h"
#include "benchutil.h"
#include "core/idestate.h"
#include "document/document.h"
#include "editor/breakpoints.h"
#include "editor/sourceeditor.h"
#include "recordingshell.h"
#include "testutil.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdio>

namespace {

const QByteArray Loop = "BEGIN\n"
                        "  INT sum := 0;\n"
                        "  [10000] INT big; FOR k TO UPB big DO big[k] := k OD;\n"
                        "  FOR i TO 100000 DO\n"
                        "    sum +:= i\n"
                        "  OD;\n"
                        "  print (sum)\n"
                        "END\n";

// One monitor command and its answer, a68g alone: `where` at a stop.
QList<double> monitorRoundTrips(const QString& folder, int count)
{
    const QString file = folder + QStringLiteral("/alone.a68");
    bench::writeFile(file, Loop);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(a68g(), {QStringLiteral("--debug"), file});
    QByteArray out;
    const auto untilPrompt = [&] {
        while (!out.endsWith("(a68g) ") && p.waitForReadyRead(5000))
            out += p.readAll();
        out.clear();
    };
    untilPrompt();
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        p.write("step\n");
        untilPrompt();
        times << t.nsecsElapsed() / 1e6;
    }
    p.kill();
    p.waitForFinished();
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (a68g().isEmpty()) {
        std::fprintf(stderr, "a68g is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    FakeDialogs dialogs;
    bench::answerAtOnce(dialogs);
    RecordingShell shell;
    TTMainForm form(dialogs, shell);
    form.state().A68Compiler = a68g();
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        std::fprintf(stderr, "the window did not show\n");
    SourceEditor& editor = *form.editWin();
    editor.setDocumentText(QByteArray(Loop).replace("\n", "\r\n"), true);
    editor.breakpoints().toggle(4);
    DebugSession& session = form.debugger().session();
    QTreeView& variables = form.debugViews().variables();

    QElapsedTimer first;
    first.start();
    form.findChild<QAction*>(QStringLiteral("debugMenuItem"))->trigger();
    bench::waitFor([&] { return session.state() == DebugSession::State::Stopped; });
    std::printf("first stop, from Debug to the arrow and the variables: %.1f ms\n", first.nsecsElapsed() / 1e6);

    QList<double> steps;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer t;
        t.start();
        form.findChild<QAction*>(QStringLiteral("stepOverMenuItem"))->trigger();
        bench::waitFor([&] { return session.state() == DebugSession::State::Stopped && variables.model()->rowCount() > 0; });
        steps << t.nsecsElapsed() / 1e6;
    }
    const QList<double> monitor = monitorRoundTrips(dir.path(), 30);
    std::printf("a step over a line, key to arrow and variables: median %.2f ms, worst %.2f ms (30 steps)\n",
                bench::median(steps), *std::max_element(steps.begin(), steps.end()));
    std::printf("the monitor's own round trip for one step: median %.2f ms: the IDE adds %.2f ms\n", bench::median(monitor),
                bench::median(steps) - bench::median(monitor));

    // The frame with the 10 000-element row, shown again.
    QList<double> fills;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        form.debugViews().showCalls(session.calls());
        fills << t.nsecsElapsed() / 1e6;
    }
    int elements = 0;
    for (const MonitorCall& c : session.calls().calls)
        for (const MonitorValue& v : c.names)
            if (v.name == QLatin1String("big"))
                elements = v.elements;
    std::printf("the variables of a frame with a %d-element row: median %.2f ms to fill the tree (20 fills)\n",
                elements, bench::median(fills));
    form.stopProgramMenuItemClick();
    bench::waitFor([&] { return session.state() == DebugSession::State::Ended; });
    form.document().ClearEditWin();
    return 0;
}
