// Pretty: save the program, run a68g's pretty printer on it through the
// pretty-print script as a child process, and once that has ended load the
// reformatted text when there is one, or hand on what a68g reported when
// there is none. The window's events run meanwhile; the document stays as
// saved and the window's commands wait.
#pragma once

#include "core/shell.h"
#include "text/a68gdiagnostics.h"
#include "text/diagnosticreport.h"
#include "toolchain/a68grunner.h"
#include "toolchain/workspace.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class Progress;

class PrettyPrinter {
public:
    struct Hooks {
        std::function<void()> clearList;  // empties the list under the editor
        // Turns the window's commands off while the pretty printer runs and
        // on again after; the document is made read-only here.
        std::function<void(bool busy)> setBusy;
        // The pretty printer ran to its end and wrote nothing: what a68g
        // reported about the saved text, with the hints from it (nothing
        // where the script keeps no log: batch files). Called before the
        // message that says so.
        std::function<void(const DiagnosticReport&)> failed;
        // The wait's progress, with its Cancel; none when empty.
        std::function<std::unique_ptr<Progress>(const QString& label)> progress;
        // Runs the end of the command, once the script has ended, the way
        // the window runs a command (what it throws reported); as it is
        // when empty.
        std::function<void(const std::function<void()>&)> finish;
    };

    PrettyPrinter(Workspace workspace, Hooks hooks);
    // Gives up a script still running, as cancel() does.
    ~PrettyPrinter();
    PrettyPrinter(const PrettyPrinter&) = delete;
    PrettyPrinter& operator=(const PrettyPrinter&) = delete;

    // Up to the start of the script; the rest follows when it ends. Does
    // nothing while a script runs. Throws CommandError when a file cannot
    // be written or removed.
    void newUnitppClick();
    // From the start of the script until the command is done with its end.
    bool isRunning() const { return m_wait != nullptr; }
    // Ends the script with everything it started and forgets it: no
    // message, no load; the document is editable again (the window goes).
    void cancel();

private:
    struct Wait;
    void scriptEnded(const A68gOutcome& outcome);
    std::unique_ptr<Wait> endWait();
    void reportEnd(const Wait& wait, bool ranToEnd);

    Workspace m_ws;
    Hooks m_hooks;
    std::unique_ptr<Wait> m_wait;
    A68gRunner m_runner;
};
