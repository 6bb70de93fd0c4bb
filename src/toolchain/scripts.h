// The text of the run and pretty-print scripts, built in memory for either
// command interpreter so that every platform's text can be tested anywhere.
//
// Windows gets batch files (CR LF); other systems get sh scripts (LF) of
// the same steps, order and messages.
#pragma once

#include <QByteArray>
#include <QString>

enum class ScriptDialect { Batch, Posix };

#ifdef Q_OS_WIN
inline constexpr ScriptDialect HostDialect = ScriptDialect::Batch;
#else
inline constexpr ScriptDialect HostDialect = ScriptDialect::Posix;
#endif

// The placeholders are words that the fill replaces in one pass.
inline constexpr char BatchPrettyTemplate[] =
    "echo off\r\n"
    "if exist \"bakname\"  erase \"bakname\"\r\n"
    "copy \"sourcename\"  \"bakname\"\r\n"
    "if exist \"ppfname\"    erase \"ppfname\" \r\n"
    "\"a68g-2.8.3.exe\"  --pretty-print  \"sourcename\" \r\n"
    "if not exist \"ppfname\" goto errors\r\n"
    "   goto  done\r\n"
    ":errors\r\n"
    "echo\r\n"
    "echo FILE COULD NOT BE PRETTIED - MIGHT HAVE SYNTAX ERRORS\r\n"
    ":done\r\n";

// Same steps; sh echoes no commands, so there is no "echo off", and the
// values come in already quoted. A pretty printer that fails or is killed
// half-way may leave half an output, which the test after it would take
// for the reformatted source, so its output goes with it. What a68g
// reports goes to the script's standard output, which the pretty printer
// sends into a file of its own private folder, never beside the program.
inline constexpr char PosixPrettyTemplate[] =
    "if [ -e bakname ]; then rm -f bakname; fi\n"
    "cp sourcename bakname\n"
    "if [ -e ppfname ]; then rm -f ppfname; fi\n"
    "a68g-2.8.3.exe --pretty-print sourcename || rm -f ppfname\n"
    "if [ ! -e ppfname ]; then\n"
    "  echo\n"
    "  echo FILE COULD NOT BE PRETTIED - MIGHT HAVE SYNTAX ERRORS\n"
    "fi\n";

// "docomp.bat" or "docomp.sh"
QString runScriptName(ScriptDialect dialect);
// "do68pp.bat" or "do68pp.sh"
QString prettyScriptName(ScriptDialect dialect);

// A path as it goes into a template: for batch files with every % doubled
// (the template holds the double quotes), and CommandError for a path with
// a line break or a double quote, which a batch file cannot carry; for sh in
// single quotes, an embedded ' written as '\''.
QString scriptValue(ScriptDialect dialect, const QString& path);

// The run script: the interpreter on the source, then a wait for a key.
// Arguments go in as typed (redirections are meant to work), after "--",
// because a68g takes any further word as a second source file. The sh
// script, given a folder as its argument and run in a terminal where
// util-linux's `script` is, also logs the session there and writes a status
// file when the program has ended (runlog.h).
QByteArray runScript(ScriptDialect dialect, const QString& a68Compiler, const QString& source,
                     const QString& commandLineArgs);

// The pretty-print script: fresh backup, old output removed, pretty printer
// run, a message when it made no output. The sh script prints a68g's report.
QByteArray prettyScript(ScriptDialect dialect, const QString& a68Compiler, const QString& source);

// Where a68g --pretty-print writes: the source's name without a final
// ".a68", ".a68g", ".algol", ".algol68" or ".algol68g" (in any case),
// then ".f", in the source's folder. Never the source itself. (For a name
// without one of those extensions a68g writes into the current directory,
// which the pretty printer makes the source's folder.)
QString prettyOutputPath(const QString& source);
// The source path with ".bak" added.
QString backupPath(const QString& source);
