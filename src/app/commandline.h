// The command line: `zorvik [FILE]`, --help, --version, --check FILE and
// --lsp.
// Parsed before any window or display is needed, so that all but the first
// work without one; the result says what main does next.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    // What the program does with the command line. A new mode (one that
    // runs without the window, say) is a new value here and a new branch
    // in main.
    enum class Mode {
        Window,  // the IDE, opening `file` once the window shows
        Exit,    // print `out` and `err`, end with `exitCode`
        Check,   // a68g's check of a file, without a window (app/checkcommand.h)
        Lsp,     // the language server on standard input and output (lsp/lspmain.h)
    };

    Mode mode = Mode::Window;
    QString file;  // Window: absolute path of the file to open; empty: none
    QString out;   // Exit: for standard output
    QString err;   // Exit: for standard error
    int exitCode = 0;
    QStringList checkArguments;  // Check: the arguments after --check, which the check itself judges
};

inline constexpr int UsageExitCode = 2;

// `arguments` as main gets them, the program's name first. A relative FILE
// is taken from the current folder.
CommandLine parseCommandLine(const QStringList& arguments);
