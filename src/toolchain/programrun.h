// A program run in the IDE, beside the code: the editor's text as it is
// (saved or not, named or not) run by a68g over pipes, with what it prints
// handed on as it comes, what the user types sent to it, and at its end how
// it ended, how long it took and the runtime error it stopped on, with the
// frames of its backtrace. No widgets: the output pane shows it.
#pragma once

#include "text/a68gdiagnostics.h"
#include "toolchain/a68grunner.h"
#include "toolchain/backtracefilter.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class SourceCopy;

struct ProgramEnd {
    enum class How {
        Exited,   // by itself; exitCode says how
        Stopped,  // by stop()
        Crashed,  // by a signal it did not ask for; exitCode is the signal
        FailedToStart,
    };
    How how = How::Exited;
    int exitCode = 0;
    qint64 elapsedMs = 0;
    // The runtime error first, then the frames of its backtrace. What kept
    // the program from running, and warnings, are the check's to show (and
    // the output has them).
    QList<A68gDiagnostic> diagnostics;
    // It ended by itself, and what it had started and left running was
    // ended after it.
    bool leftRunning = false;
};
Q_DECLARE_METATYPE(ProgramEnd)

// How a program ended, from how its a68g did, after `elapsedMs`.
ProgramEnd programEndOf(const A68gOutcome& outcome, qint64 elapsedMs);

class ProgramRun : public QObject {
    Q_OBJECT

public:
    // How far back from the end the report of a runtime error is looked for.
    static constexpr qsizetype ReportTail = 1 << 20;
    // A backtrace is cut to this many frames.
    static constexpr int MaxFrames = 30;
    // How often the program is looked at to tell whether it waits for input.
    static constexpr int WaitLookMs = 100;
    // How long output that may begin a68g's frame dump is held back when
    // nothing follows it: a68g writes its dump at once, and then ends.
    static constexpr int DumpHoldMs = 1000;

    enum class Refusal {
        None,
        Missing,        // no a68g at the chosen path
        NotExecutable,  // it cannot be run
        NoCopy,         // the text could be written nowhere
    };

    // What the pane says of a refusal, for the a68g chosen at `a68g`.
    static QString refusalText(Refusal refusal, const QString& a68g);
    // How the pane names the program of the document at `path`.
    static QString programTitle(const QString& path);

    explicit ProgramRun(QObject* parent = nullptr);
    // Nothing it started outlives it.
    ~ProgramRun() override;

    // Runs `text` as the document at `documentPath` (empty when it has no
    // name) with the a68g `a68g`, in the document's folder, with
    // `arguments` split into words as a shell splits them, quotes and all
    // (but no redirection, no variables: nothing reaches a shell). A program still running goes
    // first, unreported. Returns at once; `ended` follows unless refused.
    Refusal start(const QString& a68g, const QByteArray& text, const QString& documentPath,
                  const QString& arguments);
    // Typed input, and the end of the input.
    void send(const QByteArray& bytes);
    void endInput();
    // Ends the program and all it started; `ended` follows, Stopped.
    void stop();
    // Ends it without a report, for an owner that goes.
    void abandon();

    bool isRunning() const { return m_runner.isRunning(); }
    // The program's process id, which is its group's too; 0 when none runs.
    qint64 processId() const { return m_runner.processId(); }
    // Blocked reading its standard input, as far as can be told (Linux).
    bool isWaitingForInput() const { return m_waiting; }
    bool inputEnded() const { return m_inputEnded; }
    // What the pane says of the run begun last, before its output.
    const QStringList& notes() const { return m_notes; }

    // The a68g arguments for a run of the file `source` with the user's
    // `arguments`: ours, the file, then theirs behind "--", so that none of
    // theirs is taken for an option of a68g's.
    static QStringList a68gArguments(const QString& source, const QString& arguments);
    static QStringList splitArguments(const QString& text);

    // The editor's text made ready to run over pipes, in the document's
    // folder: its copy, the a68g that runs it and how. `mode` is the a68g
    // option before the file ("--backtrace", "--debug"); `purpose` names
    // the copy. Nothing but `refusal` unless it is None.
    struct Prepared {
        Refusal refusal = Refusal::None;
        std::unique_ptr<SourceCopy> copy;
        QString programName;
        A68gInvocation invocation;
        // What the pane says before the program's output: where it runs,
        // when that is not where the user expects it.
        QStringList notes;
    };
    static Prepared prepare(const QString& a68g, const QByteArray& text, const QString& documentPath,
                            const QString& arguments, const QString& mode, const QString& purpose);
    // `bytes` added to a report's tail, which keeps its last ReportTail.
    static void keepTail(QByteArray& tail, const QByteArray& bytes);
    // The runtime errors, then the frames of their backtrace, that a68g
    // reported at the end of these tails of its two streams, with the
    // copy's name given back as the document's.
    static QList<A68gDiagnostic> runtimeReport(const QByteArray (&tails)[2], const SourceCopy& copy,
                                               const QString& documentPath, const QString& programName,
                                               const QByteArray& text);

signals:
    // What a68g and the program print, as they print it, less the frame
    // dump that --backtrace prints before a runtime error's report (the
    // frames are in ProgramEnd's diagnostics): what a plain run prints.
    void output(OutputStream stream, const QByteArray& bytes);
    void waitingChanged(bool waiting);
    void ended(const ProgramEnd& end);

private:
    void collect(OutputStream stream, const QByteArray& bytes);
    void show(OutputStream stream, const QByteArray& bytes);
    void showHeld();
    void a68gEnded(const A68gOutcome& outcome);
    void lookForWaiting();
    void release();

    A68gRunner m_runner;
    std::unique_ptr<SourceCopy> m_copy;
    QString m_documentPath;
    QString m_shownName;  // the document's file name, as a68g names it to the user
    QString m_programName;
    QStringList m_notes;
    QByteArray m_text;
    QByteArray m_tail[2];  // the last ReportTail bytes of each stream
    BacktraceFilter m_shown[2];  // what each stream shows
    QTimer m_hold;
    QElapsedTimer m_clock;
    QTimer m_waitLook;
    bool m_waiting = false;
    bool m_inputEnded = false;
};
