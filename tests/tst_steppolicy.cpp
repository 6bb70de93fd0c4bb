// What a step sends next, as a table: the goal, the stop the walk has come
// to, the call it is in (when asked) -> the next command, a question for
// the call, or arrival.
#include "toolchain/steppolicy.h"

#include <QTest>

// Checks which command the step policy picks, by calling its two functions directly with hand-made
// goals and stops, so no program or debugger is started. The data functions build rows with the
// small helpers above the class, and the test functions compare the returned move with the row's
// expected one. A first move depends on the goal alone; a next move also takes the stop reached
// and a count of commands. These declarations let Qt Test carry the types as table columns.
Q_DECLARE_METATYPE(StepGoal)
Q_DECLARE_METATYPE(StepStop)
Q_DECLARE_METATYPE(StepMove)

namespace {

using Kind = StepGoal::Kind;
using Reason = MonitorStop::Reason;

// Calls are compared by size: a larger number is a deeper call. Seen from Fact3 (720), Fact2 (976)
// is deeper and Fact4 (464) is the caller. Keep this order when changing a value, or the rows no
// longer mean what their names say.
constexpr qint64 Main = 0, Fact4 = 464, Fact3 = 720, Fact2 = 976;

// The place and call the step starts from. Rows for ToLine pass column 0, as their target is a
// whole line.
StepGoal goal(Kind kind, int line, int column, qint64 call)
{
    return {kind, line, column, call};
}

// A call left out stands for one not asked for yet, which is what makes some rows expect AskCall
// instead of a decision.
StepStop at(Reason reason, int line, int column, std::optional<qint64> call = std::nullopt, bool declaration = false,
            bool finishWaiting = false)
{
    StepStop s;
    s.stop.reason = reason;
    s.stop.line = line;
    s.stop.column = column;
    // Columns count from 1 and offsets from 0, so column 11 gives offset 10; the row with no stop
    // read gets -1.
    s.stop.byteOffset = column - 1;
    s.call = call;
    s.declaration = declaration;
    s.finishWaiting = finishWaiting;
    return s;
}

StepMove sends(const QByteArray& command) { return {StepMove::Action::Send, command, std::nullopt}; }
// Unlike sends, this move also carries a goal, which takes the place of the one the step began
// with.
StepMove sendsFrom(const QByteArray& command, StepGoal g) { return {StepMove::Action::Send, command, g}; }
const StepMove Arrives{StepMove::Action::Arrive, {}, std::nullopt};
const StepMove AsksCall{StepMove::Action::AskCall, {}, std::nullopt};

}  // namespace

class TestStepPolicy : public QObject {
    Q_OBJECT

private slots:
    void firstMove_data()
    {
        QTest::addColumn<StepGoal>("goal");
        QTest::addColumn<StepMove>("move");
        QTest::newRow("continue from the main program: a finish, that waits for no frame")
            << goal(Kind::Continue, 5, 11, Main) << sends("finish");
        // Same kind of goal as the row before, but from call 464 instead of 0, which turns finish
        // into continue.
        QTest::newRow("continue from a call") << goal(Kind::Continue, 4, 16, Fact4) << sends("continue");
        QTest::newRow("into") << goal(Kind::Into, 5, 11, Main) << sends("step");
        QTest::newRow("over: next passes over calls") << goal(Kind::Over, 5, 11, Main) << sends("next");
        QTest::newRow("out of a call") << goal(Kind::Out, 4, 16, Fact2) << sends("finish");
        QTest::newRow("out of the main program: to the end") << goal(Kind::Out, 5, 11, Main) << sends("finish");
        QTest::newRow("to a line") << goal(Kind::ToLine, 7, 0, Main) << sends("until 7");
    }
    void firstMove()
    {
        // The fetched variable hides the helper function of the same name, so goal(...) cannot be
        // called in this body.
        QFETCH(StepGoal, goal);
        QTEST(firstStepMove(goal), "move");
    }

    void nextMove_data()
    {
        QTest::addColumn<StepGoal>("goal");
        QTest::addColumn<StepStop>("at");
        QTest::addColumn<int>("commands");
        QTest::addColumn<StepMove>("move");
        const StepGoal loopLine = goal(Kind::Continue, 5, 11, Main);
        // Continue: a breakpoint stops once each time the program comes to its line.
        QTest::newRow("continue: another line's breakpoint") << loopLine << at(Reason::Breakpoint, 7, 3) << 1 << Arrives;
        QTest::newRow("continue: a later unit of the line asks its call")
            << loopLine << at(Reason::Breakpoint, 5, 27) << 1 << AsksCall;
        QTest::newRow("continue: a later unit of the line, this pass")
            << loopLine << at(Reason::Breakpoint, 5, 27, Main) << 2 << sends("finish");
        // Call 976 is deeper than the goal's 720, so the same line counts as reached anew although
        // column 15 is further on than 11.
        QTest::newRow("continue: the line again, deeper") << goal(Kind::Continue, 5, 11, Fact3)
                                                          << at(Reason::Breakpoint, 5, 15, Fact2) << 2 << Arrives;
        QTest::newRow("continue: the next pass") << loopLine << at(Reason::Breakpoint, 5, 11) << 1 << Arrives;
        QTest::newRow("continue: an old until's mark, in a call")
            << loopLine << at(Reason::Step, 9, 3, Fact4) << 2 << sends("continue");
        // The next row has the same interrupt at 8:11 without the waiting finish, and there the
        // walk ends; the flag alone tells an interrupt to pass over from one to show.
        QTest::newRow("continue: a finish still waiting, in the main program")
            << loopLine << at(Reason::Interrupt, 8, 11, Main, false, true) << 2 << sends("finish");
        QTest::newRow("continue: the program's own debug") << loopLine << at(Reason::Interrupt, 8, 11) << 1 << Arrives;
        QTest::newRow("continue: a runtime error") << loopLine << at(Reason::Error, 4, 9) << 1 << Arrives;
        QTest::newRow("continue: no stop read") << loopLine << at(Reason::Step, 0, 0) << 1 << Arrives;

        // Into: by line, into calls, over declarations.
        const StepGoal intoLine = goal(Kind::Into, 5, 11, Main);
        QTest::newRow("into: the next line") << intoLine << at(Reason::Step, 6, 3) << 1 << Arrives;
        QTest::newRow("into: a routine's first line") << intoLine << at(Reason::Step, 3, 5) << 1 << Arrives;
        QTest::newRow("into: further on the line, this call") << intoLine << at(Reason::Step, 5, 20, Main) << 2
                                                              << sends("step");
        // Same place as the row before, but call 464 is not the goal's 0: a recursive call that
        // reaches the line has been stepped into.
        QTest::newRow("into: further on the line, a deeper call")
            << intoLine << at(Reason::Step, 5, 20, Fact4) << 2 << Arrives;
        QTest::newRow("into: a mode declaration") << intoLine << at(Reason::Step, 6, 3, std::nullopt, true) << 1
                                                  << sends("step");
        QTest::newRow("into: a line of one unit, looping") << intoLine << at(Reason::Step, 5, 11) << 1 << Arrives;
        // Without the limit this stop would send another step, as above; at MaxStepCommands the
        // walk ends where it is.
        QTest::newRow("into: too many units") << intoLine << at(Reason::Step, 5, 20, Main) << MaxStepCommands
                                              << Arrives;

        // Over: by line in this call; out to the caller at a routine's end.
        const StepGoal overInFact = goal(Kind::Over, 5, 10, Fact3);
        QTest::newRow("over: asks the call") << overInFact << at(Reason::Step, 3, 5) << 1 << AsksCall;
        // 976 is greater than 720, so finish runs the deeper call to its end before lines are
        // compared again.
        QTest::newRow("over: a deeper call, run out of it") << overInFact << at(Reason::Step, 3, 5, Fact2) << 2
                                                            << sends("finish");
        QTest::newRow("over: further on the line") << overInFact << at(Reason::Step, 5, 20, Fact3) << 2
                                                   << sends("next");
        QTest::newRow("over: the next line") << overInFact << at(Reason::Step, 6, 5, Fact3) << 2 << Arrives;
        // The position equals the goal's own, 5:10, yet 464 is below 720: the call is looked at
        // before the line.
        QTest::newRow("over: the routine's last line, back in its caller")
            << overInFact << at(Reason::Interrupt, 5, 10, Fact4) << 2 << Arrives;
        // The goal's call, Fact3, has been left, so a new goal starts at 8:3 in Main to pass the
        // declaration.
        QTest::newRow("over: back in the caller, at a declaration")
            << overInFact << at(Reason::Step, 8, 3, Main, true) << 2
            << sendsFrom("next", goal(Kind::PastDeclarations, 8, 3, Main));
        QTest::newRow("over: a breakpoint in a deeper call") << overInFact << at(Reason::Breakpoint, 4, 10) << 2
                                                             << Arrives;
        // A breakpoint on the goal's line needs the call: 976 is deeper and stops, while 720 in
        // the next row is the same pass and goes on.
        QTest::newRow("over: a breakpoint further on the line, deeper")
            << overInFact << at(Reason::Breakpoint, 5, 20, Fact2) << 2 << Arrives;
        QTest::newRow("over: a breakpoint further on the line, this pass")
            << overInFact << at(Reason::Breakpoint, 5, 20, Fact3) << 2 << sends("next");
        QTest::newRow("over: a declaration in this call") << overInFact << at(Reason::Step, 6, 5, Fact3, true) << 2
                                                          << sends("next");
        QTest::newRow("over from the main program: a call's unit")
            << goal(Kind::Over, 7, 3, Main) << at(Reason::Step, 3, 5, Fact4) << 2 << sends("finish");

        // Out: to the caller, one call up.
        const StepGoal outOfBase = goal(Kind::Out, 4, 16, Fact2);
        QTest::newRow("out: asks the call") << outOfBase << at(Reason::Interrupt, 6, 10) << 1 << AsksCall;
        QTest::newRow("out: in the caller, one up") << outOfBase << at(Reason::Interrupt, 6, 10, Fact3) << 2 << Arrives;
        // Landing several calls up also counts as out: Main (0) is below 976, though it is not the
        // direct caller.
        QTest::newRow("out: the callers had nothing left to run")
            << outOfBase << at(Reason::Interrupt, 8, 3, Main) << 2 << Arrives;
        // The call still equals the goal's 976, so it has not been left and finish is sent again.
        QTest::newRow("out: still in it (a finish waited for another frame)")
            << outOfBase << at(Reason::Interrupt, 5, 3, Fact2) << 2 << sends("finish");
        QTest::newRow("out: a breakpoint on the way") << outOfBase << at(Reason::Breakpoint, 3, 5) << 1 << Arrives;
        QTest::newRow("out: landed on a declaration") << outOfBase << at(Reason::Interrupt, 9, 3, Fact4, true) << 2
                                                      << sendsFrom("next", goal(Kind::PastDeclarations, 9, 3, Fact4));
        QTest::newRow("out of the main program: to the next breakpoint")
            << goal(Kind::Out, 5, 3, Main) << at(Reason::Breakpoint, 9, 3) << 1 << Arrives;

        // To a line.
        const StepGoal toSeven = goal(Kind::ToLine, 7, 0, Main);
        QTest::newRow("to a line: there") << toSeven << at(Reason::Step, 7, 3) << 1 << Arrives;
        QTest::newRow("to a line: a breakpoint first") << toSeven << at(Reason::Breakpoint, 5, 3) << 1 << Arrives;
        // Decided without asking for the call, and the answer is continue, not a second until 7.
        QTest::newRow("to a line: a finish still waiting")
            << toSeven << at(Reason::Interrupt, 5, 3, std::nullopt, false, true) << 1 << sends("continue");

        // Past declarations.
        const StepGoal past = goal(Kind::PastDeclarations, 8, 3, Main);
        QTest::newRow("past declarations: another") << past << at(Reason::Step, 9, 3, Main, true) << 2
                                                    << sends("next");
        QTest::newRow("past declarations: a unit") << past << at(Reason::Step, 10, 3, Main) << 2 << Arrives;
        // Call 464 is deeper than the goal's 0, so the walk first finishes it instead of arriving
        // inside a routine.
        QTest::newRow("past declarations: into a call") << past << at(Reason::Step, 3, 3, Fact4) << 2
                                                        << sends("finish");
    }
    void nextMove()
    {
        QFETCH(StepGoal, goal);
        QFETCH(StepStop, at);
        QFETCH(int, commands);
        // QTEST fetches the expected value from the column named here, so the name must match the
        // one added in nextMove_data.
        QTEST(nextStepMove(goal, at, commands), "move");
    }
};

// The policy needs no window, so the test runs with a core application and no display.
QTEST_GUILESS_MAIN(TestStepPolicy)
#include "tst_steppolicy.moc"
