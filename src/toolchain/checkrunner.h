// Checking the editor's text with `a68g --check` in the background, as it
// is now and unsaved: the runner, and the result it delivers.
#pragma once

#include "text/a68gdiagnostics.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <chrono>

enum class CheckStatus {
    Checked,          // a68g ran to its end; the diagnostics say what it found
    Missing,          // nothing at the a68g path, or the name is not on PATH
    NotExecutable,    // a folder, or a file without permission to run
    FailedToStart,    // the system could not start it
    NoTemporaryFile,  // the text could not be written anywhere
    Crashed,          // a68g ended by a signal
    TimedOut,         // still running at the time bound, and killed
};

struct CheckResult {
    CheckStatus status = CheckStatus::Checked;
    // Only when Checked; empty for a clean program.
    QList<A68gDiagnostic> diagnostics;
    // a68g's exit code when Checked (0: no errors); when Crashed, the
    // signal that ended it.
    int exitCode = 0;
    // All a68g printed, stdout then stderr, for what the diagnostics do not
    // cover. Empty unless it ran.
    QByteArray output;
    // Only when Checked: the source lines a68g echoed without a message in
    // a form the parser knows (A68gCheckReading::unread).
    QList<QByteArray> unread;
    // The time bound it had: the one asked for, with more for a long text.
    std::chrono::milliseconds timeout{0};
};
Q_DECLARE_METATYPE(CheckResult)

// Runs one check at a time. The text goes into a temporary file in the
// document's folder, so that PR read / PR include find their files as they
// would for the saved document; nothing of it stays there afterwards.
class CheckRunner : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DefaultTimeout{10000};

    explicit CheckRunner(QObject* parent = nullptr);
    // Ends a check still running and waits for it to go (a killed a68g
    // goes at once), so that its temporary files go too.
    ~CheckRunner() override;

    // Checks `text` as if it were the file at `documentPath` (empty for a
    // document with no name yet) with the a68g at `a68g`, a path or a name
    // looked up on PATH. A check still running is cancelled. Returns at
    // once; `finished` follows later, never from within this call. a68g is
    // killed when it runs longer than `timeout`, and what a long text
    // needs more (A68gRoom). a68g gets the heap and stack the text needs.
    void start(const QString& a68g, const QByteArray& text, const QString& documentPath,
               std::chrono::milliseconds timeout = DefaultTimeout);

    // Ends the running check. Its result is never delivered.
    void cancel();

    // From start() until `finished` is emitted or the check is cancelled.
    bool isRunning() const;

    // Waits in an event loop of its own for the running check's result, for
    // a caller with no event loop (the command line); the result `finished`
    // also gives. Call it right after start().
    CheckResult waitForResult();

signals:
    void finished(const CheckResult& result);

private:
    class Job;
    void jobDone(Job* job, const CheckResult& result);

    Job* m_job = nullptr;
};
