// Waiting for a script that runs as a child process, with the event loop
// running so that the window repaints, and a Cancel for one that hangs.
#pragma once

#include <QString>

class QProcess;
class QWidget;

class ScriptWait {
public:
    enum class Outcome { Finished, Cancelled, FailedToStart };

    // The wait dialog appears only when the script takes longer than this,
    // so that a quick run does not flash a window.
    static constexpr int DialogDelayMs = 250;
    static constexpr char DialogObjectName[] = "scriptWaitDialog";

    // Returns when the process has ended, could not start, or the user
    // pressed Cancel on the wait dialog (shown over parent). Until then no
    // other window of the application takes the user's input, also before
    // the dialog shows. Ending the process on Cancel is the caller's
    // business.
    static Outcome wait(QProcess& process, QWidget* parent, const QString& label);
};
