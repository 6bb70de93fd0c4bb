// A program run under a68g's monitor (a68g --debug) over pipes: the
// debugger's engine. It speaks the monitor's commands, reads its answers
// with the readers of text/ (monitorlisting.h, monitorcalls.h) and decides
// each step's next command with the step policy (steppolicy.h). The
// program's own output goes on exactly as a plain run prints it (the
// monitor's words, its line ends and its closing line left out, the hidden
// copy named as the document); its input goes to it once it reads.
//
// The program can print the monitor's prompt itself. A prompt is the
// monitor's only when a68g then waits reading from the place the monitor
// reads from: learnt at the first prompt, before any of the program runs,
// and told apart from the program's reads by A68gRunner::inputRead(). Where
// that cannot be told, the session says so once and trusts the prompt;
// should the program then take a command for its input, the answer that
// never comes gives its input back to the user rather than hang.
#pragma once

#include "text/monitorcalls.h"
#include "toolchain/a68grunner.h"
#include "toolchain/programrun.h"
#include "toolchain/steppolicy.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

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
    // Why the program stopped where it did.
    enum class Cause { Start, Breakpoint, Step, Paused, Error, ProgramBreak };

    // How often the session looks whether the program reads its input.
    static constexpr int InputLookMs = 20;
    // The frames a stop's listing asks for, and the elements of a row.
    static constexpr int ListedFrames = 500;
    static constexpr int ListedElements = 1000;
    // An answer to a command that lets nothing run comes at once; one that
    // does not come in this long was taken as the program's input.
    static constexpr int AnswerWaitMs = 5000;

    explicit DebugSession(QObject* parent = nullptr);
    ~DebugSession() override;

    // Starts `text` under the monitor as ProgramRun::start does, with
    // breakpoints on `breakpoints` (1-based lines); runs to the first one,
    // or stops at the program's start when `stopAtStart`.
    ProgramRun::Refusal start(const QString& a68g, const QByteArray& text, const QString& documentPath,
                              const QString& arguments, const QList<int>& breakpoints, bool stopAtStart);
    // The lines to stop at; the monitor gets them at the next stop, and
    // only what changed.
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
    // as far as can be told.
    bool isWaitingForInput() const { return m_waiting; }
    bool canResume() const { return m_state == State::Stopped && m_stop.reason != MonitorStop::Reason::Error; }
    const MonitorStop& lastStop() const { return m_stop; }
    Cause cause() const { return m_cause; }
    // The calls at the last stop, innermost first.
    const MonitorCalls& calls() const { return m_calls; }
    // Lines a68g cannot stop at, with why.
    const QHash<int, QString>& refusedBreakpoints() const { return m_refused; }
    qint64 processId() const { return m_runner.processId(); }
    // After a stop on a runtime error: that error, as a68g reported it.
    QList<A68gDiagnostic> errorDiagnostics() const;
    // How many commands the monitor has been sent (for the benchmarks).
    int commandsSent() const { return m_commandsSent; }

signals:
    void output(OutputStream stream, const QByteArray& bytes);
    void stateChanged(State state);
    // Where it stopped, and the calls there.
    void stopped(const MonitorStop& stop, const MonitorCalls& calls);
    void breakpointsRefused(const QHash<int, QString>& refused);
    void ended(const ProgramEnd& end);
    // While it runs: the program itself waits for its input, or no longer.
    void waitingChanged(bool waiting);
    // Something the user should know about the session, once.
    void notice(const QString& text);

private:
    enum class Kind {
        Quiet,    // its answer is a68g's word or nothing: several go at once
        Listing,  // its answer may hold any text of the program's
        Runs,     // the program runs until the monitor's next stop
    };
    struct Command {
        QByteArray text;
        Kind kind = Kind::Quiet;
        std::function<void(const QByteArray&)> answer;
    };
    enum class Telling { NotYet, Yes, No };

    void command(const QByteArray& text, Kind kind, std::function<void(const QByteArray&)> answer = {});
    void sendNext();
    void readOutput(OutputStream stream, const QByteArray& bytes);
    void splitQuietAnswers();
    void forwardProgramOutput();
    void emitOutput(OutputStream stream, const QByteArray& bytes);
    void lookAtPrompt();
    void promptCame();
    void firstPromptCame();
    void programReads();
    void lookForReading();
    void a68gEnded(const A68gOutcome& outcome);
    void setState(State state);
    void setWaiting(bool waiting);
    void cannotTell(const QString& why);
    bool endsInPrompt() const;
    bool endsInQuestion() const;

    void syncBreakpoints(const std::function<void()>& then);
    void walk(const StepGoal& goal, const StepMove& move, qint64 callHere);
    void walkStopped(const StepGoal& goal, const MonitorStop& stop);
    void decide(const StepGoal& goal, StepStop at);
    void arrived(const MonitorStop& stop);
    void answerTimedOut();
    void release();
    void feedInput();

    A68gRunner m_runner;
    std::unique_ptr<SourceCopy> m_copy;
    std::unique_ptr<MonitorSource> m_source;
    QStringList m_notes;
    QString m_documentPath;
    QString m_shownName;  // what a68g's name for the copy becomes
    QString m_programName;
    State m_state = State::Idle;
    Cause m_cause = Cause::Start;

    std::deque<Command> m_commands;  // the front `m_inFlight` ones are sent
    int m_inFlight = 0;
    int m_commandsSent = 0;
    bool m_started = false;  // the first prompt came
    bool m_takenOver = false;  // the program took a command: all it prints is its own
    QByteArray m_buffer;     // the monitor's output since the answers in flight began
    // Of a command that runs: where the program's output starts in
    // m_buffer (-1 before "Continuing"), and how much of it went on.
    qsizetype m_outputStart = -1;
    bool m_lastByteEnded = true;  // the program's last byte was a line end
    bool m_regression = false;    // a68g ends the program's last line (PR regression PR)

    Telling m_telling = Telling::NotYet;
    qint64 m_monitorPlace = 0;
    bool m_saidCannotTell = false;
    QTimer m_promptLook;  // a prompt waits to be told the monitor's
    int m_promptLooks = 0;
    QTimer m_answerWait;

    QByteArray m_heldInput;  // typed before the program reads
    QTimer m_inputLook;
    QTimer m_waitLook;  // while it runs, every ProgramRun::WaitLookMs
    bool m_waiting = false;

    QList<int> m_breakpoints;  // the user's
    QSet<int> m_monitorBreakpoints;  // what the monitor has
    QHash<int, QString> m_cannotSet;  // lines a68g refused, with its words
    QSet<int> m_neverStops;           // lines it took but never stops at
    bool m_breakpointsChanged = false;
    QHash<int, QString> m_refused;

    bool m_stopAtStart = false;
    bool m_pausing = false;       // an interrupt was sent; its stop is the next
    bool m_finishWaiting = false; // see steppolicy.h
    int m_walkCommands = 0;
    MonitorStop m_stop;
    qint64 m_call = 0;  // the innermost call's frame at the last stop
    MonitorCalls m_calls;
    QByteArray m_tail[2];  // for the runtime error's report
    QElapsedTimer m_clock;
};
