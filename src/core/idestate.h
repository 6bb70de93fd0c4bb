// The IDE's settings and program arguments, shared by the main window and
// the toolchain commands.
#pragma once

#include <QString>

struct IdeState {
    QString A68Compiler;      // full path of the chosen Algol 68 Genie; empty: none
    QString IDEDirectory;     // the current directory at start
    QString InitialUserDir;   // line 2 of the settings file as read at start
    QString CommandLineArgs;  // the user's program arguments, as typed
};
