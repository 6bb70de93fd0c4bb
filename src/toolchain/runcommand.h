// Run: save the program, write the run script into its folder and hand it
// to the shell, which runs it in a console of its own; and the program
// arguments that go on the run command line.
#pragma once

#include "toolchain/workspace.h"

#include <functional>

class RunCommand {
public:
    // clearList empties the list under the editor.
    RunCommand(Workspace workspace, std::function<void()> clearList)
        : m_ws(workspace), m_clearList(std::move(clearList))
    {
    }

    // Refuses with a message when the document was never saved or no
    // system is chosen; otherwise InterpretApplic. Throws CommandError when
    // a file cannot be written.
    void runButtonClick();
    void InterpretApplic();

    void setCommandLineArgsClickClick();
    void showCommLineArgsMenuClick();

private:
    Workspace m_ws;
    std::function<void()> m_clearList;
};
