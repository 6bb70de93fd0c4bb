// Pretty: save the program, run a68g's pretty printer on it through the
// pretty-print script as a child process, wait for it with the window
// repainting, and load the reformatted text when there is one, or hand on
// what a68g reported when there is none.
#pragma once

#include "core/shell.h"
#include "text/a68gdiagnostics.h"
#include "toolchain/workspace.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QTemporaryFile;
class QWidget;

class PrettyPrinter {
public:
    struct Hooks {
        std::function<void()> clearList;  // empties the list under the editor
        // Turns the window's commands off while the pretty printer runs and
        // on again after; the editor is made read-only here.
        std::function<void(bool busy)> setBusy;
        // The pretty printer ran to its end and wrote nothing: what a68g
        // reported about the saved text (nothing where the script keeps no
        // log: batch files). Called before the message that says so.
        std::function<void(const QList<A68gDiagnostic>&)> failed;
    };

    // The wait dialog shows over `window`.
    PrettyPrinter(Workspace workspace, Hooks hooks, QWidget* window)
        : m_ws(workspace), m_hooks(std::move(hooks)), m_window(window)
    {
    }

    // Throws CommandError when a file cannot be written or removed.
    void newUnitppClick();

private:
    bool runScript(const ScriptJob& job);
    static std::unique_ptr<QTemporaryFile> reportFile();

    Workspace m_ws;
    Hooks m_hooks;
    QWidget* m_window;
};
