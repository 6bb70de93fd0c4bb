// Waiting for a program started with Run to end, without holding the
// window: the run script writes its status file once the program has ended,
// and the watch looks for it now and then. Then it reads the log, removes
// both files and tells what a68g reported.
#pragma once

#include "text/a68gdiagnostics.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>

class RunWatch : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds PollInterval{250};
    // A runtime error comes at the end of the log; a program that printed
    // more than this is read only this far back from there.
    static constexpr qint64 LogTail = 1 << 20;

    explicit RunWatch(QObject* parent = nullptr);

    // Before the script starts: removes what an earlier run left, then
    // watches for this one. `source` is the text that runs; `a68g` the
    // system that runs it (its name prefixes the messages).
    void watch(const QString& script, const QString& a68g, const QByteArray& source);
    // Stops watching; the files stay until the next run removes them.
    void stop();
    bool isWatching() const { return m_timer.isActive(); }

signals:
    // The program has ended; the errors it stopped on, if any.
    void ended(const QList<A68gDiagnostic>& diagnostics);

private:
    void poll();

    QTimer m_timer;
    QString m_log;
    QString m_status;
    QString m_programName;
    QByteArray m_source;
};
