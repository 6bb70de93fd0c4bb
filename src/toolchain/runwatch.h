// Waiting for a program started with Run to end, without holding the
// window: the run script logs the session into a folder of the IDE's own
// and writes a status file there once the program has ended; the watch
// hears of it from the file system. Then it reads the log, removes the
// folder and tells what a68g reported.
#pragma once

#include "text/a68gdiagnostics.h"
#include "text/diagnosticreport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>

class QFileSystemWatcher;

class RunWatch : public QObject {
    Q_OBJECT

public:
    // Only where the file system cannot tell of changes to the folder (no
    // inotify watch left): how often the watch looks for the status instead.
    static constexpr std::chrono::milliseconds FallbackPoll{1000};
    // A runtime error comes at the end of the log; a program that printed
    // more than this is read only this far back from there.
    static constexpr qint64 LogTail = 1 << 20;

    explicit RunWatch(QObject* parent = nullptr);
    ~RunWatch() override;

    // Before the script starts: gives up an earlier run, makes this run's
    // folder in the IDE's private folder (privatefolder.h) and watches it.
    // `source` is the text that runs; `a68g` the system that runs it (its
    // name prefixes the messages). Returns the folder for the run script,
    // or nothing when none can be made: the run is then not watched.
    QString watch(const QString& a68g, const QByteArray& source);
    // Stops watching; the run's folder goes with what is in it. A program
    // still running goes on, and its session is logged nowhere from then on.
    void stop();
    bool isWatching() const { return m_folder != nullptr; }

signals:
    // The program has ended; the errors it stopped on, if any, with their
    // hints from the text that ran.
    void ended(const DiagnosticReport& report);

private:
    void look();

    QFileSystemWatcher* m_watcher = nullptr;  // a child
    QTimer m_fallback;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_programName;
    QByteArray m_source;
};
