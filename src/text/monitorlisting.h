// What a68g's monitor (a68g --debug, 3.1.2) prints, read into plain values:
// the start (a68g's own diagnostics of the program, then its banner and the
// first stop), the answer to a command that lets the program run (the
// program's own bytes, then the stop it came to), the stack's frames with
// every name, generator and routine as the monitor shows them, the places
// of breakpoints, the innermost call and the monitor's error messages. No
// process here: the debug session feeds the monitor's text in. Echoed lines
// and their marks are read by a68gecho.h, modes by a68gmode.h.
//
// The stop the monitor prints, after the program's output:
//   "\n" REASON "\n" ECHO "\n" THREAD "\n(a68g) "      a breakpoint, a step
//   "\n\n" ECHO ["\nTerminate a68g (yes|no): "] "\n" THREAD "\n(a68g) "
//                                                      an interrupt, or the
//                                                      return `finish` waits for
//   "\nMonitor entered after an error\n" ECHO "\n" THREAD "\n(a68g) "
// where ECHO is the echoed line with its segments and marker lines, THREAD
// "This is the main thread". a68g adds nothing else to the program's
// output: the runtime error's report before "Monitor entered" is what a
// plain run prints too, and its line end is the one a plain run ends with.
#pragma once

#include "text/a68gecho.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

// The monitor's prompt; the monitor waits for a command once its output
// ends in it (and a68g is reading: the program can print it too).
inline constexpr char MonitorPrompt[] = "(a68g) ";
// What the monitor prints when a command lets the program run, before the
// program's output.
inline constexpr QByteArrayView MonitorContinuing = "\nContinuing ...\n";

struct MonitorStop {
    enum class Reason {
        Breakpoint,  // "Breakpoint", "Breakpoint (n = 2)"
        Step,        // "Temporary breakpoint (now removed)": step, next, until
        Interrupt,   // no word: an interrupt, the return `finish` waits for, the prelude's break and debug
        Error,       // "Monitor entered after an error"
        Watchpoint,  // "Watchpoint (...)"
    };
    Reason reason = Reason::Step;
    int line = 0;  // 1-based; 0 when no stop was read
    int column = 0;
    int byteOffset = 0;
    // a68g asked whether to end ("Terminate a68g (yes|no): ") in the stop.
    bool asked = false;

    friend bool operator==(const MonitorStop& a, const MonitorStop& b)
    {
        return a.reason == b.reason && a.line == b.line && a.column == b.column && a.byteOffset == b.byteOffset &&
               a.asked == b.asked;
    }
};

// The stop at the end of what the monitor printed.
struct MonitorTail {
    MonitorStop stop;
    // Where the stop's own text begins; -1 when the text ends in no stop.
    qsizetype start = -1;
    // Where the program's output ends: the stop's start, or after a runtime
    // error the end of its report's last line.
    qsizetype outputEnd = -1;
    // The text ends in a68g's question, which waits for yes or no.
    bool question = false;
};
// `text` ends in the prompt, or in the question a stop after an interrupt
// asks (`question` then). `source` is the text a68g runs.
MonitorTail readMonitorTail(QByteArrayView text, const A68gEchoSource& source);

// What the monitor printed up to its first prompt: a68g's diagnostics of
// the program, as a plain run prints them before the program runs (the
// warnings), then a68g's banner, "Execution begins ..." and the stop at the
// program's first unit.
struct MonitorStart {
    QByteArray diagnostics;
    MonitorStop stop;
};
MonitorStart readMonitorStart(QByteArrayView text, const A68gEchoSource& source);

// Where the program's output starts in the answer to a command that lets
// it run: after "\nContinuing ...\n"; -1 while that has not all come, or
// when the answer is something else (a refusal).
qsizetype monitorOutputStart(QByteArrayView answer);
// How much of the program's output so far (from monitorOutputStart on) is
// certainly the program's: what is held back may be the start of a stop,
// or of a68g's closing line.
qsizetype monitorCertainOutput(QByteArrayView output);
// The program's output when a68g has ended: a68g's closing line ("\nGenie
// finished in 0.00 seconds\n") left out.
QByteArrayView monitorOutputAtEnd(QByteArrayView output);

// The message of a monitor error ("a68g: monitor error: cannot set
// breakpoint in that line." gives "cannot set breakpoint in that line"),
// when the answer holds one.
std::optional<QString> monitorError(QByteArrayView answer);

// Where the listed breakpoints are: the answer to `breakpoint`, a place
// for each unit that has one, in a68g's order.
QList<A68gPlace> readMonitorBreakpoints(QByteArrayView answer, const A68gEchoSource& source);

// The innermost call's frame, from the answer to `calls 1`: its address,
// 0 in the main program.
qint64 readMonitorCall(QByteArrayView answer);

// A value as the monitor shows it.
struct MonitorItem {
    enum class Form {
        Value,          // text: as a68g writes it ("+4", "\"Ann\"", "T", "+3.50000000000000e  +0")
        Uninitialised,  // no value yet
        Nil,
        FrameName,      // refers to a name in a frame: `target`
        HeapName,       // refers to a name on the heap, shown as children[0]
        StackName,      // refers to a name on the expression stack: `target`
        Row,            // `elements` in all, children the listed ones ("[1]", "[1, 2]")
        Structure,      // children: the fields
        United,         // text: the mode it holds now; children[0] its value
        Routine,        // text: "line 22", "standenv procedure (sqrt)", "skip procedure"
        Unshown,        // a68g cannot show it
    };
    enum class Kind {
        Named,     // `MODE "name"`: a name of the frame, a field
        Local,     // `LOC MODE`: the value a variable's name refers to
        Internal,  // a routine's own entry, and the like
        Element,   // "[2]" of a row
        Held,      // what a reference or a union holds
    };
    Kind kind = Kind::Named;
    Form form = Form::Value;
    qint64 address = 0;  // in the frame stack, for a frame's entry
    QByteArray name;     // a name, a field's name or an element's "[2]"
    QByteArray mode;     // as a68g spells it
    QByteArray text;
    qint64 target = 0;
    int elements = 0;
    QList<MonitorItem> children;

    friend bool operator==(const MonitorItem& a, const MonitorItem& b)
    {
        return a.kind == b.kind && a.form == b.form && a.address == b.address && a.name == b.name &&
               a.mode == b.mode && a.text == b.text && a.target == b.target && a.elements == b.elements &&
               a.children == b.children;
    }
};

struct MonitorFrame {
    int number = 0;  // a68g's, counting from the outermost
    qint64 address = 0;
    int level = 0;
    qint64 dynamicLink = 0;
    qint64 staticLink = 0;
    qint64 parameters = 0;  // the frame of the call it belongs to; 0 in the main program
    bool procedure = false;  // the frame of a routine's call
    // Where its clause or routine text is written (1-based); 0 when the
    // listing did not say.
    int line = 0;
    int column = 0;
    int byteOffset = 0;
    QList<MonitorItem> items;
};

struct MonitorStack {
    QList<MonitorFrame> frames;  // innermost first
    // The listing ended before the frames asked for: it holds them all.
    bool complete = true;
};
// The answer to `stack N`, N being `asked`.
MonitorStack readMonitorStack(QByteArrayView listing, const A68gEchoSource& source, int asked);
