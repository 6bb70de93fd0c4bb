// Runs one A68gInvocation at a time as a child process, without waiting:
// its end comes as a signal, from the event loop. Check, Pretty and what
// else runs a68g all start it here.
#pragma once

#include "toolchain/a68ginvocation.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QTimer>
#include <memory>

class QProcess;
class QTemporaryFile;

struct A68gOutcome {
    enum class Ending {
        Exited,         // ran to its own end; exitCode says how
        Crashed,        // ended by a signal it did not ask for
        TimedOut,       // still running at the invocation's bound, and killed
        Killed,         // ended by kill()
        FailedToStart,  // the system could not start it
    };
    Ending ending = Ending::Exited;
    int exitCode = 0;
    // Under EndReach::Everything: the program ended by itself, and what it
    // had started and left running was ended after it.
    bool leftRunning = false;
    // What the channels wired to Capture took in; empty for the others.
    QByteArray standardOutput;
    QByteArray standardError;
};
Q_DECLARE_METATYPE(A68gOutcome)

enum class OutputStream { Standard, Error };
Q_DECLARE_METATYPE(OutputStream)

class A68gRunner : public QObject {
    Q_OBJECT

public:
    // How long stop() waits for a killed program to be gone.
    static constexpr int KilledWaitMs = 3000;
    // The keeper program, or empty where it is not to be found.
    static QString keeperPath();

    explicit A68gRunner(QObject* parent = nullptr);
    // stop(): nothing the runner started outlives it.
    ~A68gRunner() override;
    A68gRunner(const A68gRunner&) = delete;
    A68gRunner& operator=(const A68gRunner&) = delete;

    // Starts the invocation, after stop() on one still running. Returns at
    // once; `finished` follows later, never from within this call.
    void start(const A68gInvocation& invocation);
    // Ends the program together with everything it started (it runs as a
    // group of its own); `finished` follows, with Killed.
    void kill();
    // Ends the program as kill() does and waits until it has gone; its end
    // is not reported. For an owner that goes, or starts afresh.
    void stop();
    // From start() until `finished`, or stop().
    bool isRunning() const { return m_process != nullptr; }
    // The running program's process id (its group's too); 0 when none,
    // and for a moment after the start of one that runs under the keeper.
    qint64 processId() const;
    // What the program does with its standard input, as far as the system
    // tells (Linux: /proc/PID/syscall).
    struct InputRead {
        enum class State {
            Unknown,     // the system does not tell
            NotReading,  // it runs, or waits for something else
            Reading,     // it is blocked reading its standard input
        };
        State state = State::Unknown;
        // While Reading: how far above the stack pointer the read's buffer
        // lies. A program that reads from more than one place in its code
        // reads with a distance of each place's own, which no output of it
        // can change: a68g's monitor reads its commands from one place, the
        // program's transput from another.
        qint64 place = 0;
    };
    // All the runner reads of the system about the running program is
    // read here.
    InputRead inputRead() const;
    // Blocked reading its standard input; false where it cannot be told.
    bool isReadingInput() const { return inputRead().state == InputRead::State::Reading; }
    // Interrupts the program as Ctrl+C would (SIGINT); nothing on Windows.
    void interrupt();
    // What the program has printed on a Stream stdout so far, handed on now
    // through `output` rather than at the next turn of the event loop.
    void readPendingOutput();

    // For InputWiring::Pipe: bytes for the program's standard input, and
    // its end. Nothing while no program runs, or after closeInput().
    void write(const QByteArray& bytes);
    void closeInput();

signals:
    // A piece of what a Stream channel printed, as it comes; all of it has
    // come before `finished`.
    void output(OutputStream stream, const QByteArray& bytes);
    void finished(const A68gOutcome& outcome);

private:
    void processEnded();
    void deliver(const A68gOutcome& outcome);
    void readStream(OutputStream stream);
    void killGroup();
    void killAll(QProcess& process);
    void killGroup(QProcess& process);
    QByteArray keeperReport() const;
    qint64 keeperProgramPid() const;

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryFile> m_keeperReport;  // when the program runs under the keeper
    mutable qint64 m_programPid = 0;
    QTimer m_killedWait;
    A68gInvocation m_invocation;
    QTimer m_timeout;
    bool m_timedOut = false;
    bool m_killed = false;
    bool m_inputClosed = false;
    int m_emitting = 0;  // inside `output`
};
