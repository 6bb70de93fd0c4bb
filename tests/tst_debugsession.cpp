// The debugger's engine on the real a68g monitor: programs and scripted
// sessions, each giving the lines it stopped at and chosen values; steps by
// line, a breakpoint once per arrival, run to a line, values of rows and
// structures, refused breakpoints, a runtime error, pause, input, and Stop
// in every state.
#include "debugprograms.h"
#include "testutil.h"
#include "toolchain/debugsession.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray Loop = DebugLoop;

const QByteArray Recursion = "BEGIN\n"
                             "  PROC fact = (INT n) INT:\n"
                             "    IF n <= 1\n"
                             "    THEN 1\n"
                             "    ELSE n * fact (n - 1)\n"
                             "    FI;\n"
                             "  INT r := fact (3);\n"
                             "  print ((r, newline))\n"
                             "END\n";

const QByteArray Values = "BEGIN\n"
                          "  MODE POINT = STRUCT (REAL x, y);\n"
                          "  [3] INT a := (1, 2, 3);\n"
                          "  POINT p := (1.5, 2.5);\n"
                          "  STRING s := \"h\xc3\xa9llo\";\n"
                          "  BOOL b := TRUE;\n"
                          "  INT q;\n"
                          "  print ((a, p, s, b))\n"
                          "END\n";

// A session and what it did.
struct Driver {
    DebugSession session;
    QByteArray out;
    QList<int> stops;
    bool ended = false;
    ProgramEnd end;
    QTemporaryDir dir;
    Driver()
    {
        QObject::connect(&session, &DebugSession::output, [this](OutputStream, const QByteArray& b) { out += b; });
        QObject::connect(&session, &DebugSession::stopped,
                         [this](const MonitorStop& s, const MonitorCalls&) { stops << s.line; });
        QObject::connect(&session, &DebugSession::ended, [this](const ProgramEnd& e) {
            end = e;
            ended = true;
        });
    }
    bool start(const QByteArray& text, const QList<int>& breakpoints, bool atStart = false)
    {
        return session.start(a68g(), text, dir.filePath("prog.a68"), QString(), breakpoints, atStart) ==
               ProgramRun::Refusal::None;
    }
    bool waitStopped(int count)
    {
        return QTest::qWaitFor([&] { return stops.size() >= count || ended; }, 20000) && stops.size() >= count &&
               session.state() == DebugSession::State::Stopped;
    }
    bool waitEnded() { return QTest::qWaitFor([&] { return ended; }, 20000); }
};

const MonitorValue* named(const MonitorCalls& calls, const QString& name)
{
    for (const MonitorCall& c : calls.calls)
        for (const MonitorValue& v : c.names)
            if (v.name == name)
                return &v;
    return nullptr;
}

QStringList titles(const DebugSession& session)
{
    QStringList t;
    for (const MonitorCall& c : session.calls().calls)
        t << c.title;
    return t;
}

// A recursion whose callers have a unit left after each call returns.
const QByteArray Down = "BEGIN\n"
                        "  PROC down = (INT n) INT:\n"
                        "    IF n = 0\n"
                        "    THEN 0\n"
                        "    ELSE INT below = down (n - 1);\n"
                        "         below + 1\n"
                        "    FI;\n"
                        "  print ((down (3), newline))\n"
                        "END\n";

}  // namespace

class TestDebugSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (a68g().isEmpty())
            QSKIP("a68g is not installed");
    }

    // A breakpoint on a line of two statements and four units stops once
    // per pass, and the program's output comes between the stops.
    void breakpointOncePerPass()
    {
        Driver d;
        QVERIFY(d.start(Loop, {5}));
        for (int pass = 1; pass <= 3; ++pass) {
            QVERIFY2(d.waitStopped(pass), d.out.constData());
            QCOMPARE(d.session.lastStop().line, 5);
            QCOMPARE(d.session.lastStop().reason, MonitorStop::Reason::Breakpoint);
            QCOMPARE(d.out.count('\n'), pass - 1);
            QVERIFY(d.session.resume(DebugSession::Resume::Continue));
        }
        QVERIFY(d.waitEnded());
        QCOMPARE(d.stops, (QList<int>{5, 5, 5}));
        QCOMPARE(d.out, QByteArray("                  +1                  +1\n                  +2                  +5\n"
                                   "                  +3                 +14\ndone\n"));
        QCOMPARE(d.end.how, ProgramEnd::How::Exited);
        QCOMPARE(d.end.exitCode, 0);
    }

    // Steps go by line: over the call, into it and out again.
    void stepsByLine_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<int>("breakpoint");
        QTest::addColumn<QList<int>>("steps");  // DebugSession::Resume values
        QTest::addColumn<QList<int>>("lines");  // where each stop is
        const int over = int(DebugSession::Resume::StepOver), into = int(DebugSession::Resume::StepInto),
                  out = int(DebugSession::Resume::StepOut);
        QTest::newRow("step over the call, the next pass of the loop, then out of the loop")
            << Loop << 5 << QList<int>{over, over, over} << QList<int>{5, 5, 5, 7};
        QTest::newRow("step into the procedure and back out")
            << Loop << 5 << QList<int>{into, out} << QList<int>{5, 3, 5};
        // Nothing is left to run in the callers' lines once the innermost
        // call returns: the next unit is the main program's.
        QTest::newRow("into a recursive procedure, twice deeper, out of all")
            << Recursion << 7 << QList<int>{into, into, into, into, into, out} << QList<int>{7, 3, 5, 3, 5, 3, 8};
    }
    void stepsByLine()
    {
        QFETCH(QByteArray, program);
        QFETCH(int, breakpoint);
        QFETCH(QList<int>, steps);
        Driver d;
        QVERIFY(d.start(program, {breakpoint}));
        QVERIFY(d.waitStopped(1));
        for (int i = 0; i < steps.size(); ++i) {
            QVERIFY(d.session.resume(DebugSession::Resume(steps[i])));
            QVERIFY2(d.waitStopped(i + 2), qPrintable(QStringLiteral("stops so far: %1").arg(d.stops.size())));
        }
        QTEST(d.stops, "lines");
        d.session.stop();
        QVERIFY(d.waitEnded());
        QCOMPARE(d.end.how, ProgramEnd::How::Stopped);
    }

    void runToLine()
    {
        Driver d;
        QVERIFY(d.start(Loop, {}, true));
        QVERIFY(d.waitStopped(1));
        QCOMPARE(d.stops.value(0), 1);
        QVERIFY(d.session.resume(DebugSession::Resume::RunToLine, 7));
        QVERIFY(d.waitStopped(2));
        QCOMPARE(d.stops.value(1), 7);
        QCOMPARE(d.out.count('\n'), 3);
        d.session.stop();
        QVERIFY(d.waitEnded());
    }

    // The values of rows, structures and plain names, from the frames.
    void valuesOfNames()
    {
        Driver d;
        QVERIFY(d.start(Values, {8}));
        QVERIFY(d.waitStopped(1));
        const MonitorCalls& frames = d.session.calls();
        const MonitorValue* a = named(frames, "a");
        QVERIFY(a);
        QCOMPARE(a->mode, QStringLiteral("[] INT"));
        QCOMPARE(a->elements, 3);
        QCOMPARE(a->children.size(), 3);
        QCOMPARE(a->children[1].name, QStringLiteral("[2]"));
        QCOMPARE(a->children[1].value, QStringLiteral("+2"));
        const MonitorValue* p = named(frames, "p");
        QVERIFY(p);
        QCOMPARE(p->children.size(), 2);
        QCOMPARE(p->children[0].name, QStringLiteral("x"));
        QCOMPARE(p->children[0].value, QStringLiteral("1.5"));
        QCOMPARE(named(frames, "s")->value, QString::fromUtf8("\"h\xc3\xa9llo\""));
        QCOMPARE(named(frames, "b")->value, QStringLiteral("TRUE"));
        QCOMPARE(named(frames, "q")->value, QStringLiteral("uninitialised"));
        QVERIFY(!named(frames, "POINT"));
        d.session.stop();
        QVERIFY(d.waitEnded());
    }

    // A line where a68g cannot stop says so, and the rest still stop.
    // A program too long for a68g's default heap stops at its breakpoint,
    // near its end, and runs to its end.
    void longProgram()
    {
        QByteArray text = "BEGIN\n  INT x := 0;\n";
        for (int i = 0; i < 10000; ++i)
            text += "  x +:= " + QByteArray::number(i % 5) + ";\n";
        text += "  print ((x, newline))\nEND\n";
        const int last = int(text.count('\n')) - 1;
        Driver d;
        QVERIFY(d.start(text, {last}));
        QVERIFY(d.waitStopped(1));
        QCOMPARE(d.stops, QList<int>{last});
        QVERIFY(d.session.resume(DebugSession::Resume::Continue));
        QVERIFY(d.waitEnded());
        QCOMPARE(d.end.exitCode, 0);
        QVERIFY2(d.out.contains("+20000"), d.out.right(200).constData());
    }

    void refusedBreakpoint()
    {
        Driver d;
        QVERIFY(d.start(Loop + "\n", {6, 7}));
        QVERIFY(d.waitStopped(1));
        QCOMPARE(d.stops.value(0), 7);
        QVERIFY(d.session.refusedBreakpoints().contains(6));
        QVERIFY(d.session.refusedBreakpoints().value(6).contains("cannot set breakpoint"));
        QVERIFY(!d.session.refusedBreakpoints().contains(7));
        d.session.stop();
        QVERIFY(d.waitEnded());
    }

    // A runtime error stops at its line; only Stop is left.
    void runtimeError()
    {
        Driver d;
        QVERIFY(d.start("BEGIN\n  INT zero := 0;\n  print ((\"before\", newline));\n  print (1 OVER zero)\nEND\n", {}));
        QVERIFY(d.waitStopped(1));
        QCOMPARE(d.session.lastStop().reason, MonitorStop::Reason::Error);
        QCOMPARE(d.session.lastStop().line, 4);
        QVERIFY(!d.session.canResume());
        QVERIFY(!d.session.resume(DebugSession::Resume::Continue));
        QVERIFY(d.out.startsWith("before\n"));
        const QList<A68gDiagnostic> errors = d.session.errorDiagnostics();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].line, 4);
        QVERIFY(errors[0].message.startsWith("attempt at INT division by zero"));
        d.session.stop();
        QVERIFY(d.waitEnded());
    }

    // Pause stops an endless loop where it is; it can go on after.
    void pauseAnEndlessLoop()
    {
        Driver d;
        QVERIFY(d.start("BEGIN\n  INT n := 0;\n  WHILE TRUE DO\n    n +:= 1\n  OD\nEND\n", {}));
        QTRY_COMPARE_WITH_TIMEOUT(d.session.state(), DebugSession::State::Running, 10000);
        d.session.pause();
        QVERIFY(d.waitStopped(1));
        QCOMPARE(d.session.cause(), DebugSession::Cause::Paused);
        QVERIFY(d.session.lastStop().line == 3 || d.session.lastStop().line == 4);
        QVERIFY(d.session.resume(DebugSession::Resume::Continue));
        QTRY_COMPARE_WITH_TIMEOUT(d.session.state(), DebugSession::State::Running, 10000);
        d.session.stop();
        QVERIFY(d.waitEnded());
    }

    // The program's input, typed while it runs and while it is stopped.
    void inputWhileRunningAndStopped()
    {
        Driver d;
        QVERIFY(d.start("BEGIN\n  INT a, b;\n  read ((a, newline));\n  read ((b, newline));\n"
                        "  print ((a + b, newline))\nEND\n",
                        {4}));
        QTRY_VERIFY_WITH_TIMEOUT(d.session.isWaitingForInput(), 10000);
        d.session.send("20\n");
        QVERIFY(d.waitStopped(1));
        QCOMPARE(d.stops.value(0), 4);
        d.session.send("22\n");  // while stopped: kept for the program
        QVERIFY(d.session.resume(DebugSession::Resume::Continue));
        QVERIFY(d.waitEnded());
        QVERIFY2(d.out.contains("+42\n"), d.out.constData());
    }

    void stopInEveryState_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("running") << int(DebugSession::State::Running);
        QTest::newRow("stopped") << int(DebugSession::State::Stopped);
        QTest::newRow("waiting for input") << -1;
    }
    void stopInEveryState()
    {
        QFETCH(int, state);
        Driver d;
        const QByteArray program = state == -1 ? QByteArray("BEGIN STRING s;\n  read (s)\nEND\n")
                                               : QByteArray("BEGIN INT n := 0;\n  DO n +:= 1 OD\nEND\n");
        QVERIFY(d.start(program, {}, state == int(DebugSession::State::Stopped)));
        if (state == int(DebugSession::State::Stopped))
            QVERIFY(d.waitStopped(1));
        else
            QTRY_COMPARE_WITH_TIMEOUT(d.session.state(), DebugSession::State::Running, 10000);
        const qint64 pid = d.session.processId();
        d.session.stop();
        QVERIFY(d.waitEnded());
        QCOMPARE(d.end.how, ProgramEnd::How::Stopped);
        QVERIFY(!processAlive(pid));
        QCOMPARE(QDir(d.dir.path()).entryList({".zorvik-debug-*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Step Out from a recursion's base case stops in its caller, one call
    // up, with n one larger; and again.
    void stepOutOfARecursion()
    {
        Driver d;
        QVERIFY(d.start(Down, {4}));
        QVERIFY(d.waitStopped(1));
        QCOMPARE(titles(d.session), (QStringList{"down (n = +0)", "down (n = +1)", "down (n = +2)", "down (n = +3)",
                                                 "Program"}));
        QVERIFY(d.session.resume(DebugSession::Resume::StepOut));
        QVERIFY(d.waitStopped(2));
        QCOMPARE(d.session.lastStop().line, 6);
        QCOMPARE(titles(d.session).value(0), QStringLiteral("down (n = +1)"));
        QCOMPARE(d.session.calls().calls[0].names.value(1).value, QStringLiteral("+0"));  // below
        QVERIFY(d.session.resume(DebugSession::Resume::StepOut));
        QVERIFY(d.waitStopped(3));
        QCOMPARE(d.session.lastStop().line, 6);
        QCOMPARE(titles(d.session).value(0), QStringLiteral("down (n = +2)"));
        QCOMPARE(d.session.calls().calls.size(), 3);
        d.session.stop();
        QVERIFY(d.waitEnded());
    }

    // Where the callers have nothing left to run after the call (n * fact
    // (n - 1)), a68g stops next in the main program: so does the step.
    void stepOutWhereTheCallersHaveNothingLeft()
    {
        Driver d;
        QVERIFY(d.start(Recursion, {4}));
        QVERIFY(d.waitStopped(1));
        QCOMPARE(d.session.calls().calls.size(), 4);
        QVERIFY(d.session.resume(DebugSession::Resume::StepOut));
        QVERIFY(d.waitStopped(2));
        QCOMPARE(d.session.lastStop().line, 8);
        QCOMPARE(titles(d.session), QStringList{"Program"});
        QCOMPARE(d.session.calls().calls[0].names.value(0).value, QStringLiteral("+6"));
        d.session.stop();
        QVERIFY(d.waitEnded());
    }

    // Step Over on a routine's last line stops in its caller.
    void stepOverTheLastLineOfARoutine()
    {
        Driver d;
        QVERIFY(d.start("BEGIN\n"
                        "  PROC show = (INT x) VOID:\n"
                        "  BEGIN\n"
                        "    print (x);\n"
                        "    print (newline)\n"
                        "  END;\n"
                        "  show (1);\n"
                        "  print ((\"after\", newline))\n"
                        "END\n",
                        {5}));
        QVERIFY(d.waitStopped(1));
        QCOMPARE(titles(d.session).value(0), QStringLiteral("show (x = +1)"));
        QVERIFY(d.session.resume(DebugSession::Resume::StepOver));
        QVERIFY(d.waitStopped(2));
        QCOMPARE(d.session.lastStop().line, 8);
        QCOMPARE(titles(d.session), QStringList{"Program"});
        QVERIFY(d.session.resume(DebugSession::Resume::StepOver));
        QVERIFY(d.waitEnded());
        QCOMPARE(d.out, QByteArray("                  +1\nafter\n"));
    }

    // A breakpoint on a routine's declaration, which a68g takes but never
    // stops at, is refused with the reason; so is one where a68g refuses.
    void breakpointsWhereA68gNeverStops()
    {
        Driver d;
        QVERIFY(d.start(Loop, {3, 6, 5}));
        QVERIFY(d.waitStopped(1));
        QCOMPARE(d.session.lastStop().line, 5);
        const QHash<int, QString> refused = d.session.refusedBreakpoints();
        QCOMPARE(refused.keys().size(), 2);
        QVERIFY(refused.value(3).contains("never stops on a routine's declaration"));
        QCOMPARE(refused.value(6), QStringLiteral("cannot set breakpoint in that line"));
        d.session.stop();
        QVERIFY(d.waitEnded());
    }

    // Steps never stop on a line that only declares a mode or a routine.
    void stepsPassDeclarations()
    {
        Driver d;
        QVERIFY(d.start(Values, {}, true));
        QVERIFY(d.waitStopped(1));
        for (int i = 0; i < 4; ++i) {
            QVERIFY(d.session.resume(DebugSession::Resume::StepInto));
            QVERIFY(d.waitStopped(i + 2));
        }
        // MODE POINT on line 2 is passed over.
        QCOMPARE(d.stops, (QList<int>{1, 3, 4, 5, 6}));
        d.session.stop();
        QVERIFY(d.waitEnded());
        Driver r;
        QVERIFY(r.start(Recursion, {}, true));
        QVERIFY(r.waitStopped(1));
        QVERIFY(r.session.resume(DebugSession::Resume::StepOver));
        QVERIFY(r.waitStopped(2));
        QCOMPARE(r.session.lastStop().line, 7);  // not 2, the PROC's
        r.session.stop();
        QVERIFY(r.waitEnded());
    }

    // Breakpoints go to the monitor only when they change: a step costs the
    // same commands with many as with one.
    void breakpointsSentOnlyWhenChanged()
    {
        QByteArray many = "BEGIN\n  INT sum := 0;\n  FOR i TO 3 DO\n    sum +:= i\n  OD;\n";
        for (int i = 0; i < 50; ++i)
            many += "  sum +:= 1;\n";
        many += "  print (sum)\nEND\n";
        const auto stepCost = [&](const QList<int>& breakpoints) {
            Driver d;
            d.start(many, breakpoints);
            d.waitStopped(1);
            const int before = d.session.commandsSent();
            for (int i = 0; i < 3; ++i) {
                d.session.resume(DebugSession::Resume::StepOver);
                d.waitStopped(i + 2);
            }
            const int cost = d.session.commandsSent() - before;
            d.session.stop();
            d.waitEnded();
            return cost;
        };
        QList<int> fifty{4};
        for (int line = 7; line < 56; ++line)
            fifty << line;
        const int one = stepCost({4});
        QVERIFY(one > 0);
        QCOMPARE(stepCost(fifty), one);
        // A change while stopped goes once, and not again.
        Driver d;
        QVERIFY(d.start(many, {4}));
        QVERIFY(d.waitStopped(1));
        d.session.setBreakpoints({4, 20});
        QTRY_COMPARE_WITH_TIMEOUT(d.session.state(), DebugSession::State::Stopped, 5000);
        const int after = d.session.commandsSent();
        QVERIFY(d.session.resume(DebugSession::Resume::Continue));
        QVERIFY(d.waitStopped(2));
        QVERIFY(d.session.commandsSent() - after <= 3);  // the continue, the listing
        d.session.stop();
        QVERIFY(d.waitEnded());
    }

    // After a step out of a routine called in a loop, the monitor would
    // stop each time a later call in that frame returns: continuing runs
    // to the end without a stop.
    void noStopsAfterAStepOut()
    {
        Driver d;
        QVERIFY(d.start("BEGIN\n  INT sum := 0;\n  PROC sq = (INT x) INT:\n  BEGIN\n    x * x\n  END;\n"
                        "  FOR i TO 4 DO\n    sum +:= sq (i)\n  OD;\n  print ((sum, newline))\nEND\n",
                        {5}));
        QVERIFY(d.waitStopped(1));
        QVERIFY(d.session.resume(DebugSession::Resume::StepOut));
        QVERIFY(d.waitStopped(2));
        QCOMPARE(d.session.lastStop().line, 8);
        d.session.setBreakpoints({});
        QTRY_COMPARE_WITH_TIMEOUT(d.session.state(), DebugSession::State::Stopped, 5000);
        QVERIFY(d.session.resume(DebugSession::Resume::Continue));
        QVERIFY(d.waitEnded());
        QCOMPARE(d.stops.size(), 2);
        QCOMPARE(d.out, QByteArray("                 +30\n"));
    }

    // A program that prints the monitor's prompt and reads a line gets the
    // line it is typed; nothing of the debugger's goes to it, nothing
    // hangs. So for a whole stop printed by the program.
    void theProgramsOwnPrompt_data()
    {
        QTest::addColumn<QByteArray>("prints");
        QTest::newRow("the prompt") << QByteArray("(a68g) ");
        QTest::newRow("a whole stop")
            << QByteArray("\nBreakpoint\n3       x := 1\n        -\nThis is the main thread\n(a68g) ");
        QTest::newRow("a68g's question") << QByteArray("\n\n3       x\n        -\nTerminate a68g (yes|no): ");
    }
    void theProgramsOwnPrompt()
    {
        QFETCH(QByteArray, prints);
        QByteArray literal;
        for (const char c : prints)
            literal += c == '\n' ? QByteArray("\", newline, \"") : QByteArray(1, c);
        const QByteArray program = "BEGIN\n  STRING s;\n  print ((\"" + literal + "\"));\n  read ((s, newline));\n"
                                   "  print ((\"got \", s, newline))\nEND\n";
        Driver d;
        QVERIFY(d.start(program, {5}));
        QTRY_VERIFY_WITH_TIMEOUT(d.session.isWaitingForInput(), 10000);
        QCOMPARE(d.session.state(), DebugSession::State::Running);
        QCOMPARE(d.out, prints);
        QVERIFY(d.stops.isEmpty());
        d.session.send("hello\n");
        QVERIFY(d.waitStopped(1));
        QCOMPARE(d.session.lastStop().line, 5);
        QCOMPARE(named(d.session.calls(), "s")->value, QStringLiteral("\"hello\""));
        QVERIFY(d.session.resume(DebugSession::Resume::Continue));
        QVERIFY(d.waitEnded());
        QCOMPARE(d.stops.size(), 1);
        QCOMPARE(d.out, prints + "got hello\n");
    }

    // a68g names the program it runs as the document is named.
    void namedAsTheDocument()
    {
        QByteArray err;
        DebugSession session;
        bool ended = false;
        QObject::connect(&session, &DebugSession::output, [&](OutputStream s, const QByteArray& b) {
            if (s == OutputStream::Error)
                err += b;
        });
        QObject::connect(&session, &DebugSession::ended, [&](const ProgramEnd&) { ended = true; });
        QCOMPARE(session.start(a68g(), "PR regression PR\nprint (\"x\")\n", QString(), QString(), {}, false),
                 ProgramRun::Refusal::None);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        QCOMPARE(err, QByteArray("[Untitled]\n"));
    }
};

QTEST_GUILESS_MAIN(TestDebugSession)
#include "tst_debugsession.moc"
