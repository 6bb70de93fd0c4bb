// What to send a68g's monitor next in a step, as a pure function: the goal
// (continue to a breakpoint, step into, over or out, run to a line), the
// stop the walk has come to and the call it is in, to the next command or
// arrival. The monitor stops at units, the learner at lines: a step goes on
// through the units of the line it began on, over the declarations of modes
// and routines (where the monitor's step stops though nothing runs), and a
// breakpoint stops once each time the program comes to its line.
//
// The monitor's commands it uses: `step` (the next unit anywhere), `next`
// (the next unit not inside a routine declared deeper than this one's,
// which passes over most calls at full speed), `finish` (on to the first
// unit after the routine the program is in returns), `continue` and
// `until N`. A call is known by its frame's address, which grows with the
// depth of the calls: 0 is the main program.
//
// Two traps of a68g 3.1.2 it keeps clear of. `finish` keeps waiting for its
// routine's frame after it has returned, and stops again whenever a later
// call in that frame returns; a `finish` from the main program waits for
// no frame and is a `continue` otherwise, so that is what continues from
// there. `until N` leaves its marks on line N when the program stops
// elsewhere first: such a stop later on is passed over.
#pragma once

#include "text/monitorlisting.h"

#include <QByteArray>
#include <optional>

struct StepGoal {
    enum class Kind {
        Continue,          // to a breakpoint, or the end
        Into,              // to the next line (or pass), into a call
        Over,              // to the next line (or pass) of this call, or its caller's
        Out,               // to the caller, after the call returns
        ToLine,            // to a line (`line`), or a breakpoint before it
        PastDeclarations,  // on from a declaration to the first unit after it, in this call or out of it
    };
    Kind kind = Kind::Continue;
    int line = 0;      // where it began (1-based); for ToLine the line to run to
    int column = 0;    // the column it began at
    qint64 call = 0;   // the innermost call's frame where it began

    friend bool operator==(const StepGoal& a, const StepGoal& b)
    {
        return a.kind == b.kind && a.line == b.line && a.column == b.column && a.call == b.call;
    }
};

// The stop the walk has come to.
struct StepStop {
    MonitorStop stop;
    // The text there only declares a mode or a routine.
    bool declaration = false;
    // The innermost call's frame there, once asked for.
    std::optional<qint64> call;
    // A `finish` may still be waiting for a frame (see above).
    bool finishWaiting = false;
};

struct StepMove {
    enum class Action {
        Send,     // send `command`, which lets the program run, and decide at its stop
        AskCall,  // ask for the call the stop is in (`calls 1`) and decide again
        Arrive,   // the step is done: it stops here
    };
    Action action = Action::Arrive;
    QByteArray command;
    // The walk goes on with this goal from here.
    std::optional<StepGoal> goal;

    friend bool operator==(const StepMove& a, const StepMove& b)
    {
        return a.action == b.action && a.command == b.command && a.goal == b.goal;
    }
};

// A walk that takes more commands than this stops where it is.
inline constexpr int MaxStepCommands = 20000;

// The first command of a step from where the program stands.
StepMove firstStepMove(const StepGoal& goal);
// What to do at a stop the walk has come to, after `commands` commands.
StepMove nextStepMove(const StepGoal& goal, const StepStop& at, int commands);
