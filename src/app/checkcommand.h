// `zorvik --check FILE`: the check of the window's Check Program, without a
// window, for other editors and build tools. Each diagnostic is printed in
// the GNU form "FILE:LINE:COLUMN: SEVERITY: MESSAGE", one a line, and
// after one with a hint, the hint as "FILE:LINE:COLUMN: note: HINT" at the
// place it names (unless --no-hints is given).
#pragma once

#include <QStringList>
#include <cstdio>

inline constexpr char CheckOption[] = "--check";
inline constexpr char NoHintsOption[] = "--no-hints";

enum class CheckExit {
    Clean = 0,     // no error (warnings may have been printed)
    Errors = 1,    // at least one error
    NotRun = 2,    // the check could not run; the reason is on stderr
};

// Runs `zorvik --check FILE` with `arguments` (those after --check, where
// --no-hints may stand before or after FILE). The
// system is the one chosen in a68.ini in the current folder, else a68g on
// PATH. Needs a QCoreApplication and no display.
CheckExit runCheckCommand(QStringList arguments, std::FILE* out, std::FILE* err);

// The whole command for main(): its own QCoreApplication; the exit status.
int checkCommandMain(int argc, char* argv[], const QStringList& arguments);
