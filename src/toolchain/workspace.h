// What the toolchain commands work on: the document, the IDE's settings and
// program arguments, and the two interfaces through which they ask the user
// and the platform.
#pragma once

class Dialogs;
class Document;
class Shell;
struct IdeState;

struct Workspace {
    Document& document;
    IdeState& state;
    Dialogs& dialogs;
    Shell& shell;
};
