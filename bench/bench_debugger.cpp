// The debugger's costs, in the window with the real a68g: a step over a
// line, from the key to the arrow and the variables shown, in programs of
// 100, 1 000 and 6 000 lines with 1, 10 and 300 breakpoints (elsewhere in
// the program: a step with many costs what it costs with one); a Step Over
// of a line whose call runs 10^6 units, against what that call costs under
// a68g --debug driven directly with `continue`; the first stop, from Debug
// to the arrow, with 1 and 300 breakpoints; and the monitor's own round
// trip for one command.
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

// A program of `lines` lines: a long loop of short lines to step through,
// then lines no step reaches, for the breakpoints.
QByteArray stepProgram(int lines)
{
    QByteArray text = "BEGIN\n  INT x := 0;\n  FOR k TO 1000000 DO\n";
    for (int i = 0; i < 20; ++i)
        text += "    x +:= " + QByteArray::number(i) + ";\n";
    text += "    SKIP\n  OD;\n";
    int line = 26;
    while (line < lines - 2) {
        text += "  x +:= 1;\n";
        ++line;
    }
    text += "  print (x)\nEND\n";
    return text;
}

// A line whose call runs 10^6 units (one a pass of its loop).
const QByteArray LongCall = "BEGIN\n"
                            "  INT x := 0;\n"
                            "  PROC work = (INT n) VOID:\n"
                            "    FOR i TO n DO\n"
                            "      x +:= 1\n"
                            "    OD;\n"
                            "  work (1000000);\n"
                            "  print ((x, newline))\n"
                            "END\n";

struct Window {
    FakeDialogs dialogs;
    RecordingShell shell;
    TTMainForm form{dialogs, shell};
    Window()
    {
        bench::answerAtOnce(dialogs);
        form.state().A68Compiler = a68g();
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            std::fprintf(stderr, "the window did not show\n");
    }
    DebugSession& session() { return form.debugger().session(); }
    void load(const QByteArray& text, const QList<int>& breakpoints)
    {
        form.editWin()->setDocumentText(QByteArray(text).replace("\n", "\r\n"), true);
        for (const int line : breakpoints)
            form.editWin()->breakpoints().toggle(line - 1);
    }
    void trigger(const char* action) { form.findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
    bool stoppedAndShown()
    {
        return session().state() == DebugSession::State::Stopped &&
               form.debugViews().variables().model()->rowCount() > 0;
    }
    // From the action to the arrow and the variables, in ms.
    double timed(const char* action)
    {
        QElapsedTimer t;
        t.start();
        trigger(action);
        bench::waitFor([&] { return session().state() != DebugSession::State::Stopped; });
        bench::waitFor([&] { return stoppedAndShown() || session().state() == DebugSession::State::Ended; });
        return t.nsecsElapsed() / 1e6;
    }
    void stop()
    {
        form.stopProgramMenuItemClick();
        bench::waitFor([&] { return session().state() == DebugSession::State::Ended; });
        form.document().ClearEditWin();
    }
};

// a68g --debug driven over pipes directly.
struct Monitor {
    QProcess p;
    QByteArray out;
    explicit Monitor(const QString& file)
    {
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(a68g(), {QStringLiteral("--debug"), file});
        untilPrompt();
    }
    ~Monitor()
    {
        p.kill();
        p.waitForFinished();
    }
    void untilPrompt()
    {
        while (!out.endsWith("(a68g) ") && p.waitForReadyRead(60000))
            out += p.readAll();
        out.clear();
    }
    double timed(const QByteArray& command)
    {
        QElapsedTimer t;
        t.start();
        p.write(command + '\n');
        untilPrompt();
        return t.nsecsElapsed() / 1e6;
    }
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
    QDir::setCurrent(dir.path());
    Window w;

    // A step over a line: breakpoints on lines no step reaches.
    for (const int lines : {100, 1000, 6000}) {
        for (const int count : {1, 10, 300}) {
            const int free = lines - 30;
            if (count > free) {
                std::printf("a step over a line, %d lines, %d breakpoints: the program has too few lines\n", lines,
                            count);
                continue;
            }
            QList<int> breakpoints{5};
            for (int i = 1; i < count; ++i)
                breakpoints << 28 + (i * free / count) % free;
            w.load(stepProgram(lines), breakpoints);
            w.timed("debugMenuItem");
            // The breakpoint on line 5 would stop each pass: off once
            // stopped. The step after that change sends the breakpoints
            // once; the steps measured send none.
            w.form.editWin()->breakpoints().toggle(4);
            const double changed = w.timed("stepOverMenuItem");
            QList<double> steps;
            const int before = w.session().commandsSent();
            for (int i = 0; i < 30; ++i)
                steps << w.timed("stepOverMenuItem");
            const double commands = (w.session().commandsSent() - before) / 30.0;
            std::printf("a step over a line, %d lines, %d breakpoints: median %.2f ms, worst %.2f ms, %.1f monitor "
                        "commands a step (30 steps); the step after a breakpoint changed: %.2f ms\n",
                        lines, count, bench::median(steps), *std::max_element(steps.begin(), steps.end()), commands,
                        changed);
            w.stop();
        }
    }

    // The first stop, from Debug to the arrow and the variables.
    for (const int count : {1, 300}) {
        QList<int> breakpoints{5};
        for (int i = 1; i < count; ++i)
            breakpoints << 28 + i * 3;
        QList<double> firsts;
        for (int i = 0; i < 5; ++i) {
            w.load(stepProgram(1000), breakpoints);
            firsts << w.timed("debugMenuItem");
            w.stop();
        }
        std::printf("the first stop, 1000 lines, %d breakpoints: median %.1f ms (5 starts)\n", count,
                    bench::median(firsts));
    }

    // A Step Over of a call of 10^6 units, against the call under --debug
    // with continue (a68g alone, breakpoints set by hand).
    {
        const QString file = dir.filePath(QStringLiteral("long.a68"));
        bench::writeFile(file, LongCall);
        // Taken in turns, so that the machine's load falls on both alike.
        QList<double> alone, over;
        for (int i = 0; i < 9; ++i) {
            {
                Monitor m(file);
                m.timed("breakpoint 7");
                m.timed("continue");
                m.timed("breakpoint clear all");
                m.timed("breakpoint 8");
                alone << m.timed("continue");
            }
            w.load(LongCall, {7});
            w.timed("debugMenuItem");
            over << w.timed("stepOverMenuItem");
            if (w.session().lastStop().line != 8)
                std::printf("the step over stopped at line %d, not 8\n", w.session().lastStop().line);
            w.stop();
        }
        std::printf("a step over a call of 10^6 units: median %.0f ms; the call under --debug with continue: "
                    "median %.0f ms; %.2fx (9 of each, in turns)\n",
                    bench::median(over), bench::median(alone), bench::median(over) / bench::median(alone));
    }

    // The monitor's own round trip for one step.
    {
        const QString file = dir.filePath(QStringLiteral("alone.a68"));
        bench::writeFile(file, stepProgram(100));
        Monitor m(file);
        QList<double> times;
        for (int i = 0; i < 30; ++i)
            times << m.timed("step");
        std::printf("the monitor's own round trip for one step: median %.2f ms (30 steps)\n", bench::median(times));
    }
    return 0;
}
