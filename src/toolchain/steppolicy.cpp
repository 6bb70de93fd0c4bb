/*
 * Drives a step as a loop outside these functions: firstStepMove gives the opening command, and
 * nextStepMove judges each stop until it answers Arrive. Nothing is kept here between stops, so
 * the goal, the stop and the command count must be passed in anew. One small function per kind of
 * goal makes the choice, testing reason and line first and asking for the call only when the
 * answer depends on it. After AskCall the same stop comes back with its call filled in.
 */
#include "toolchain/steppolicy.h"

namespace {

using Kind = StepGoal::Kind;
using Reason = MonitorStop::Reason;

StepMove send(const QByteArray& command, std::optional<StepGoal> goal = std::nullopt)
{
    return {StepMove::Action::Send, command, goal};
}
StepMove arrive() { return {StepMove::Action::Arrive, {}, std::nullopt}; }
StepMove askCall() { return {StepMove::Action::AskCall, {}, std::nullopt}; }

// Runs on to a breakpoint from a stop in `call`.
StepMove runOn(qint64 call)
{
    return send(call == 0 ? "finish" : "continue");
}

// Later on the line it began on, in the same pass.
bool laterOnTheLine(const StepGoal& goal, const MonitorStop& stop)
{
    // Begun at 12:5, a stop at 12:9 is the same pass, while 12:5 or 12:3 means the program has
    // come round to the line again. The call is not compared here: a recursive call can also stop
    // further along, so callers check that themselves.
    return stop.line == goal.line && stop.column > goal.column;
}

bool isBreak(const MonitorStop& stop)
{
    return stop.reason == Reason::Breakpoint || stop.reason == Reason::Watchpoint;
}

// On from a declaration the walk has come to, in the call it is in.
StepMove pastDeclarations(const StepStop& at)
{
    StepGoal goal;
    goal.kind = Kind::PastDeclarations;
    goal.line = at.stop.line;
    goal.column = at.stop.column;
    // Needs the call already known: both callers return askCall() before they get here. The new
    // goal starts from this stop, so the walk no longer measures against the line the step began
    // on.
    goal.call = *at.call;
    return send("next", goal);
}

StepMove continuing(const StepGoal& goal, const StepStop& at)
{
    const MonitorStop& s = at.stop;
    if (isBreak(s)) {
        if (!laterOnTheLine(goal, s))
            return arrive();
        if (!at.call)
            return askCall();
        return *at.call == goal.call ? runOn(goal.call) : arrive();
    }
    // The marks an earlier `until` left, or a `finish` still waiting: on.
    // Any other interrupt is the program's own (its `break` or `debug`).
    if (s.reason == Reason::Step || (s.reason == Reason::Interrupt && at.finishWaiting)) {
        // The command depends on the call the program stands in now, which may differ from the one
        // the step began in.
        if (!at.call)
            return askCall();
        return runOn(*at.call);
    }
    return arrive();
}

StepMove toLine(const StepGoal& goal, const StepStop& at)
{
    const MonitorStop& s = at.stop;
    // Marks from an earlier `until` also stop with reason Step, so the line must match: running to
    // 40, a Step stop at 25 is continued.
    if (s.reason == Reason::Step && s.line == goal.line)
        return arrive();
    if (isBreak(s))
        return arrive();
    if (s.reason == Reason::Interrupt && !at.finishWaiting)
        return arrive();
    return send("continue");
}

StepMove into(const StepGoal& goal, const StepStop& at)
{
    if (at.declaration)
        return send("step");
    if (!laterOnTheLine(goal, at.stop))
        return arrive();
    if (!at.call)
        return askCall();
    // Further along the line in another call means a routine written on that same line was
    // entered, which is where this step should end.
    return *at.call == goal.call ? send("step") : arrive();
}

StepMove over(const StepGoal& goal, const StepStop& at)
{
    if (isBreak(at.stop) && !laterOnTheLine(goal, at.stop))
        return arrive();
    if (!at.call)
        return askCall();
    const qint64 call = *at.call;
    // A breakpoint further on the line: this pass's, or a deeper call's.
    if (isBreak(at.stop))
        return call == goal.call ? send("next") : arrive();
    // A larger frame is a deeper call: begun in frame 400, a stop in 520 is finished, and one in 0
    // has returned to the main program.
    if (call > goal.call)
        return send("finish");
    if (call < goal.call)
        return at.declaration ? pastDeclarations(at) : arrive();
    if (at.declaration || laterOnTheLine(goal, at.stop))
        return send("next");
    return arrive();
}

StepMove out(const StepGoal& goal, const StepStop& at)
{
    if (isBreak(at.stop))
        return arrive();
    if (!at.call)
        return askCall();
    // Strictly less: a stop in the starting frame itself has not left the routine yet, so it gets
    // another `finish`.
    if (*at.call < goal.call)
        return at.declaration ? pastDeclarations(at) : arrive();
    return send("finish");
}

StepMove past(const StepGoal& goal, const StepStop& at)
{
    if (isBreak(at.stop))
        return arrive();
    if (!at.call)
        return askCall();
    if (*at.call > goal.call)
        return send("finish");
    return at.declaration ? send("next") : arrive();
}

}  // namespace

StepMove firstStepMove(const StepGoal& goal)
{
    switch (goal.kind) {
    case Kind::Continue: return runOn(goal.call);
    case Kind::Into: return send("step");
    case Kind::Over:
    case Kind::PastDeclarations: return send("next");
    case Kind::Out: return goal.call == 0 ? runOn(0) : send("finish");
    case Kind::ToLine: return send("until " + QByteArray::number(goal.line));
    }
    return arrive();
}

StepMove nextStepMove(const StepGoal& goal, const StepStop& at, int commands)
{
    // Checked before any goal, so a stop without a line, an error or a spent budget ends the walk
    // whatever its kind.
    if (at.stop.line == 0 || at.stop.reason == Reason::Error || commands >= MaxStepCommands)
        return arrive();
    switch (goal.kind) {
    case Kind::Continue: return continuing(goal, at);
    case Kind::Into: return into(goal, at);
    case Kind::Over: return over(goal, at);
    case Kind::Out:
        // Out of the main program is on to the end.
        return goal.call == 0 ? continuing(goal, at) : out(goal, at);
    case Kind::ToLine: return toLine(goal, at);
    case Kind::PastDeclarations: return past(goal, at);
    }
    return arrive();
}
