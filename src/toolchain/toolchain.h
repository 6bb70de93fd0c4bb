// The Algol 68 Genie commands: choose and show the system, run the program
// with its arguments, pretty print the source, open the help text.
#pragma once

#include "toolchain/scriptwait.h"

#include <QString>
#include <functional>

class Dialogs;
class Document;
class Shell;
class SourceEditor;
class QWidget;
struct IdeState;

inline constexpr char NoProgramMsg[] = "No a68 program !  (not saved?)";
inline constexpr char NoSystemMsg[] = "No a68 system available - please see:  Tools | Configure.";
inline constexpr char ArgsCaption[] = "Enter Command-Line Args";
inline constexpr char ArgsPrompt[] = "Enter command-line args";
inline constexpr char ArgsUnsetMsg[] = "Command line args are unset.";
inline constexpr char ArgsShownMsg[] = "Command line args are:\n\n";
inline constexpr char ChooseIntro[] =
    "When the following window appears, browse to the  Algol68G compiler  file\r\n\r\n"
    "(it has a name of the form:    a68g-N.N.N.exe  )\r\n\r\n  and click \"open\".  \r\n\r\n"
    "Do you wish to continue?";
inline constexpr char ChooseTitle[] = "Selecting Algol68    .exe file";
inline constexpr char NotAlgol68Msg[] = "Error - you did not choose Algol68   ";
inline constexpr char NotInformedMsg[] = "This program has not been informed about an Algol68 System.";
inline constexpr char PrettyWaitMsg[] =
    "After clicking OK, wait up to 10 seconds for pretty-printer status before editing file....";
inline constexpr char PrettyDoneMsg[] = "Status:   File has been prettified.";
inline constexpr char PrettyFailedMsg[] = "Status:   Not prettified - possible compilation errors!!";
inline constexpr char PrettyWaitLabel[] = "Waiting for the pretty printer...";
inline constexpr char HelpFileName[] = "plimsohelp.txt";
inline constexpr char NotConfiguredMsg[] = "Not configured yet - look at plimsohelp.txt  with a text editor.";

// The message after a successful choice.
QString chosenSystemMessage(const QString& a68Compiler);
// The message of Show Chosen System.
QString showChosenMessage(const QString& a68Compiler);

class Toolchain {
public:
    struct Hooks {
        std::function<void()> clearList;  // empties the list under the editor
        // Turns the window's commands off while the pretty printer runs and
        // on again after; the toolchain makes the editor read-only itself.
        std::function<void(bool busy)> setBusy;
    };

    Toolchain(Document& document, SourceEditor& editor, IdeState& state, Dialogs& dialogs, Shell& shell,
              Hooks hooks, QWidget* window);

    // Each command throws CommandError when a file cannot be written.
    void runButtonClick();
    void InterpretApplic();
    void newUnitppClick();
    void setCommandLineArgsClickClick();
    void showCommLineArgsMenuClick();
    void chooseSystemMenuItemClick();
    void ShowChosenInterpClick();
    void helpMenuItemClick();

private:
    void writeScript(const QString& path, const QByteArray& text);
    bool runPrettyScript(const QString& scriptPath);

    Document& m_document;
    SourceEditor& m_editor;
    IdeState& m_state;
    Dialogs& m_dialogs;
    Shell& m_shell;
    Hooks m_hooks;
    QWidget* m_window;
};
