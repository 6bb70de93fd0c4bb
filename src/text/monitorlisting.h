// What a68g's monitor (a68g --debug) prints when it stops and when it lists
// the stack, read into plain values: where it stopped and why, and each
// frame with its names, their modes and values, rows and structures opened
// into their elements and fields. No process here: the debug session feeds
// the monitor's text in.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A name of a frame, an element of a row or a field of a structure.
struct MonitorValue {
    QString name;   // "sum", "[2]", "[1, 2]", "x"
    QString mode;   // "INT", "[] INT", "STRUCT (REAL x, REAL y)"; empty for an element of a row
    QString value;  // "+3", "\"héllo\"", "uninitialised value"; empty for a row or a structure
    QList<MonitorValue> children;
    // A row longer than the monitor prints: the number of its elements.
    int elements = 0;

    friend bool operator==(const MonitorValue& a, const MonitorValue& b)
    {
        return a.name == b.name && a.mode == b.mode && a.value == b.value && a.children == b.children &&
               a.elements == b.elements;
    }
};

struct MonitorFrame {
    int number = 0;  // a68g's, counting from the outermost
    int level = 0;
    bool procedure = false;  // the frame of a routine's call
    // Where the frame's clause or routine is written (1-based); 0 when the
    // listing did not say.
    int line = 0;
    int column = 0;
    int byteOffset = 0;
    QList<MonitorValue> names;
};

struct MonitorStop {
    enum class Reason {
        Breakpoint,  // "Breakpoint", "Breakpoint (n = 2)"
        Step,        // "Temporary breakpoint (now removed)", or no word (finish, until)
        Paused,      // after an interrupt answered "no"
        Error,       // "Monitor entered after an error"
        Other,       // a watchpoint, or a word not known here
    };
    Reason reason = Reason::Step;
    int line = 0;  // 1-based; 0 when the stop was not understood
    int column = 0;
    int byteOffset = 0;
};

// The monitor's prompt; the monitor waits for a command once its output
// ends in it.
inline constexpr char MonitorPrompt[] = "(a68g) ";
// What a68g asks after an interrupt, and before it ends at `exit`.
inline constexpr char MonitorTerminateQuestion[] = "Terminate a68g (yes|no): ";

// Where the end of the monitor's output says it stopped: `text` ends with
// the prompt; `source` is the program's text. The stop's own lines start at
// `stopStart` in `text` (all before them is the program's output); -1 when
// no stop can be read there.
MonitorStop parseMonitorStop(const QByteArray& text, const QByteArray& source, qsizetype* stopStart = nullptr);

// The frames of a `stack` listing, innermost first, each with its names:
// a name that refers to a local value shows that value, routines are left
// out.
QList<MonitorFrame> parseMonitorStack(const QByteArray& listing, const QByteArray& source);
