// PLACEHOLDER until the toolchain is built: run, pretty print, choose, help.
#pragma once

#include <functional>

class Dialogs;
class Document;
class Shell;
class SourceEditor;
class QWidget;
struct IdeState;

class Toolchain {
public:
    struct Hooks {
        std::function<void()> clearList;
    };
    Toolchain(Document& document, SourceEditor& editor, IdeState& state, Dialogs& dialogs, Shell& shell,
              Hooks hooks, QWidget* window)
        : m_document(document), m_editor(editor), m_state(state), m_dialogs(dialogs), m_shell(shell),
          m_hooks(std::move(hooks)), m_window(window) {}
    void runButtonClick() {}
    void newUnitppClick() {}
    void setCommandLineArgsClickClick() {}
    void showCommLineArgsMenuClick() {}
    void chooseSystemMenuItemClick() {}
    void ShowChosenInterpClick() {}
    void helpMenuItemClick() {}

private:
    Document& m_document;
    SourceEditor& m_editor;
    IdeState& m_state;
    Dialogs& m_dialogs;
    Shell& m_shell;
    Hooks m_hooks;
    QWidget* m_window;
};
