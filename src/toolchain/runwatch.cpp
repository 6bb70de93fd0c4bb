// The watch on a run: a timer that looks for the status file, then reads
// and removes the log and the status.
#include "toolchain/runwatch.h"

#include "toolchain/runlog.h"

#include <QFile>
#include <QFileInfo>

RunWatch::RunWatch(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(PollInterval);
    connect(&m_timer, &QTimer::timeout, this, &RunWatch::poll);
}

void RunWatch::watch(const QString& script, const QString& a68g, const QByteArray& source)
{
    m_log = scriptLogPath(script);
    m_status = scriptStatusPath(script);
    m_programName = QFileInfo(a68g).fileName();
    m_source = source;
    QFile::remove(m_status);
    QFile::remove(m_log);
    m_timer.start();
}

void RunWatch::stop()
{
    m_timer.stop();
    m_source.clear();
}

void RunWatch::poll()
{
    // The script writes the status after the session has ended and its
    // log is complete.
    if (!QFileInfo::exists(m_status))
        return;
    m_timer.stop();
    const QByteArray log = readLogTail(m_log, LogTail);
    QFile::remove(m_status);
    QFile::remove(m_log);
    const QList<A68gDiagnostic> diagnostics = runDiagnostics(log, m_programName, m_source);
    m_source.clear();
    emit ended(diagnostics);
}
