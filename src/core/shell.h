// What the IDE hands to the platform: files to open, scripts to run.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A script to run: the file, and the folder it runs in (its working
// directory, where a program's relative file names land); the words that
// follow the script's path on its command line; and where a script run
// without a window sends what it prints (empty: nowhere).
struct ScriptJob {
    QString script;
    QString folder;
    QStringList arguments;
    QString output;
};

class Shell {
public:
    virtual ~Shell() = default;

    // What the platform said when it could not open a file, in its words.
    using Report = std::function<void(const QString& report)>;

    // Hands a file to the platform's viewer for its type (the help text).
    // Returns at once; when the platform cannot open it (no such file, no
    // viewer), `failed` gets the platform's report later, from the event
    // loop, unless the shell has gone by then.
    virtual void OpenDocument(const QString& path, Report failed) = 0;

    // Runs the job in a console window of its own and returns at once
    // without watching it. Gives the console program's process id (0 where
    // the platform does not tell one), or nothing when there is no console
    // program to run it in.
    virtual std::optional<qint64> RunInConsole(const ScriptJob& job) = 0;

};
