// Choosing the Algol 68 Genie executable (remembered in the settings file
// in the start folder) and showing which one is chosen.
#pragma once

#include <QString>

class Dialogs;
struct IdeState;

// The message after a successful choice.
QString chosenSystemMessage(const QString& a68Compiler);
// The message of Show Chosen System.
QString showChosenMessage(const QString& a68Compiler);

class SystemChoice {
public:
    SystemChoice(IdeState& state, Dialogs& dialogs) : m_state(state), m_dialogs(dialogs) {}

    // Throws CommandError when the settings file cannot be written.
    void chooseSystemMenuItemClick();
    void ShowChosenInterpClick();

private:
    IdeState& m_state;
    Dialogs& m_dialogs;
};
