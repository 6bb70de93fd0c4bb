// A program run under a68g's monitor (a68g --debug) over pipes: the
// debugger's engine. It speaks the monitor's commands and reads its answers
// into plain values (monitorlisting.h); the program's own output and input
// go through it as for a run in the output pane. Steps go by line, as a
// learner expects, and a breakpoint stops once each time the program comes
// to its line, though the monitor itself stops at every unit of the line.
#pragma once

#include "text/monitorlisting.h"
#include "toolchain/a68grunner.h"
#include "toolchain/programrun.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

class SourceCopy;

class DebugSession : public QObject {
    Q_OBJECT

public:
    enum class State {
        Idle,     // nothing runs
        Busy,     // talking with the monitor, or stepping through units
        Running,  // the program runs (or reads its input)
        Stopped,  // the monitor waits: values can be read, steps taken
        Ended,    // the program has ended; `ended` told how
    };
    enum class Resume { Continue, StepInto, StepOver, StepOut, RunToLine };

    // Monitor steps before a step gives up: a step into a loop that never
    // leaves its line stops where it is; a step over or out of a long
    // routine lets the monitor finish it instead.
    static constexpr int MaxUnitSteps = 2000;
    // How often typed input that waits looks whether the program reads.
    static constexpr int InputLookMs = 20;

    explicit DebugSession(QObject* parent = nullptr);
    ~DebugSession() override;

    // Starts `text` under the monitor as ProgramRun::start does, with
    // breakpoints on `breakpoints` (1-based lines); runs to the first one,
    // or stops at the program's start when `stopAtStart`.
    ProgramRun::Refusal start(const QString& a68g, const QByteArray& text, const QString& documentPath,
                              const QString& arguments, const QList<int>& breakpoints, bool stopAtStart);
    // The lines to stop at; while the program runs, from its next stop.
    void setBreakpoints(const QList<int>& lines);
    // From a stop only (not after a runtime error): goes on as asked.
    bool resume(Resume how, int line = 0);
    // Stops a running program where it is.
    void pause();
    // Ends the session in any state; `ended` follows unless idle.
    void stop();
    // Ends it without a report.
    void abandon();
    // The program's input, a line at a time once the program reads.
    void send(const QByteArray& bytes);

    State state() const { return m_state; }
    // What the pane says of the session begun last, before its output.
    const QStringList& notes() const { return m_notes; }
    // The program itself (not the monitor) is blocked reading its input,
    // as far as can be told (Linux).
    bool isWaitingForInput();
    bool canResume() const { return m_state == State::Stopped && m_stop.reason != MonitorStop::Reason::Error; }
    const MonitorStop& lastStop() const { return m_stop; }
    const QList<MonitorFrame>& frames() const { return m_frames; }
    // Lines a68g cannot stop at, with what it said.
    const QHash<int, QString>& refusedBreakpoints() const { return m_refused; }
    qint64 processId() const { return m_runner.processId(); }
    // After a stop on a runtime error: that error, as a68g reported it.
    QList<A68gDiagnostic> errorDiagnostics() const;

signals:
    void output(OutputStream stream, const QByteArray& bytes);
    void stateChanged(State state);
    // Where it stopped, and the frames there (innermost first).
    void stopped(const MonitorStop& stop, const QList<MonitorFrame>& frames);
    void breakpointsRefused(const QHash<int, QString>& refused);
    void ended(const ProgramEnd& end);
    // While it runs: the program itself waits for its input, or no longer.
    void waitingChanged(bool waiting);

private:
    using Answer = std::function<void(const QByteArray&)>;
    struct Command {
        QByteArray text;
        Answer answer;
        bool runs = false;  // the program goes on until the monitor's next stop
    };

    void command(const QByteArray& text, Answer answer, bool runs = false);
    void sendNext();
    void readOutput(OutputStream stream, const QByteArray& bytes);
    void forwardProgramOutput(bool atPrompt);
    void promptCame();
    void a68gEnded(const A68gOutcome& outcome);
    void setState(State state);
    void setWaiting(bool waiting);
    void syncBreakpoints(const std::function<void()>& then);
    struct Walk {
        enum class Goal {
            Arrival,            // the next line, or the next pass of this one
            BreakpointArrival,  // as Arrival, through the units of a line with a breakpoint
            SameDepth,          // as Arrival, at no deeper call
            Shallower,          // out of the routine being run
        };
        QByteArray how;
        Goal goal = Goal::Arrival;
        int line = 0;
        int column = 0;
        int lastLine = 0;
        int depth = 0;
        int steps = 0;
    };
    void walk(Walk w);
    void callDepth(const std::function<void(int)>& then);
    void arrived(const MonitorStop& stop);
    bool isArrival(const MonitorStop& stop, int line, int column) const;
    void release();
    void feedInput();

    A68gRunner m_runner;
    std::unique_ptr<SourceCopy> m_copy;
    QStringList m_notes;
    QString m_documentPath;
    QString m_programName;
    QByteArray m_text;
    State m_state = State::Idle;
    std::deque<Command> m_commands;  // to be sent, each once the monitor waits
    bool m_awaiting = false;         // the front command was sent
    bool m_started = false;          // the first prompt came
    QByteArray m_buffer;             // the monitor's output since the last command
    qsizetype m_forwarded = 0;       // of m_buffer, handed on as the program's
    // Where the program's output starts in m_buffer, once the monitor has
    // said "Continuing"; -1 before.
    qsizetype m_outputStart = -1;
    QByteArray m_heldInput;          // typed while the monitor had the input
    QList<int> m_breakpoints;
    QHash<int, QString> m_refused;
    MonitorStop m_stop;
    QList<MonitorFrame> m_frames;
    QByteArray m_tail[2];  // for the runtime error's report
    QElapsedTimer m_clock;
    bool m_stopAtStart = false;
    bool m_pausing = false;  // an interrupt was sent; its stop is the next
    QTimer m_inputLook;
    QTimer m_waitLook;  // while it runs, every ProgramRun::WaitLookMs
    bool m_waiting = false;
};
