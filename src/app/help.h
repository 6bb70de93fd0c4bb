// Help: the help text, opened with the platform's viewer for text files.
#pragma once

#include <QString>

class Dialogs;
class Shell;
struct IdeState;

inline constexpr char HelpFileName[] = "plimsohelp.txt";
inline constexpr char NotConfiguredMsg[] = "Not configured yet - look at plimsohelp.txt  with a text editor.";

// The help text in the start folder, once a system is chosen; before that,
// the message that sends the user to read it with a text editor. What the
// platform reports when it cannot open the file is shown in a message; the
// dialogs outlive the shell.
void openHelp(const IdeState& state, Dialogs& dialogs, Shell& shell);

// Which help text Help opens: the start folder's when it has one, else the
// installed copy's (`programFolder`/ZORVIK_INSTALLED_DATA/plimsohelp.txt,
// so that any install prefix works) when there is one, else the start
// folder's as before, missing or not.
QString helpFile(const QString& startFolder, const QString& programFolder);
