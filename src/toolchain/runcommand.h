// Run: save the program, write the run script into its folder and hand it
// to the shell, which runs it in a console of its own; and the program
// arguments that go on the run command line. Where the console's session
// is logged (POSIX), the errors the program stopped on reach the list once
// it has ended.
#pragma once

#include "text/diagnosticreport.h"
#include "toolchain/workspace.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class RunWatch;

class RunCommand {
public:
    // clearList empties the list under the editor; addToList adds the
    // errors a run stopped on to it.
    RunCommand(Workspace workspace, std::function<void()> clearList,
               std::function<void(const DiagnosticReport&)> addToList = {});
    ~RunCommand();
    RunCommand(const RunCommand&) = delete;
    RunCommand& operator=(const RunCommand&) = delete;

    // Forgets the program still running: what it reports is not wanted.
    void stopWatching();

    // Refuses with a message when the document was never saved or no
    // system is chosen; otherwise InterpretApplic. Throws CommandError when
    // a file cannot be written.
    void runButtonClick();
    void InterpretApplic();

    void setCommandLineArgsClickClick();
    void showCommLineArgsMenuClick();

private:
    QString startWatching(const QString& source);
    void runEnded(const DiagnosticReport& report);

    Workspace m_ws;
    std::function<void()> m_clearList;
    std::function<void(const DiagnosticReport&)> m_addToList;
    std::unique_ptr<RunWatch> m_watch;
    QString m_watchedSource;
};
