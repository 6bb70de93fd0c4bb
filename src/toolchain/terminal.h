// Which terminal emulator runs the run script on systems without the
// Windows console, and how each one is told what to run.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

inline constexpr char NoTerminalMsg[] =
    "No terminal emulator found - please install xterm (sudo apt install xterm).";

// Names the one terminal emulator to use (a name on PATH or a full path),
// in place of the search; one the IDE does not know is given "-e".
inline constexpr char TerminalOverrideVariable[] = "ZORVIK_TERMINAL";

struct TerminalCommand {
    QString program;  // as found: a full path
    QStringList arguments;
};

// The terminal that runs "sh scriptPath": with no override, the first one
// that findExecutable finds of x-terminal-emulator (the system's choice,
// which also makes gnome-terminal wait), konsole, gnome-terminal,
// xfce4-terminal, lxterminal, kitty, xterm, alacritty, mate-terminal,
// terminator, urxvt. findExecutable returns a full path or an empty string.
// Nothing when none is found. `scriptArguments` follow the script's path.
std::optional<TerminalCommand> findTerminalCommand(const QString& scriptPath, const QString& override,
                                                   const std::function<QString(const QString&)>& findExecutable,
                                                   const QStringList& scriptArguments = {});
