// The watch on a run: a timer that looks for the status file, then reads
// the log and removes the run's folder.
#include "toolchain/runwatch.h"

#include "core/commanderror.h"
#include "toolchain/privatefolder.h"
#include "toolchain/runlog.h"

#include <QFileInfo>

RunWatch::RunWatch(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(PollInterval);
    connect(&m_timer, &QTimer::timeout, this, &RunWatch::poll);
}

RunWatch::~RunWatch() = default;

QString RunWatch::watch(const QString& a68g, const QByteArray& source)
{
    stop();
    try {
        m_folder = std::make_unique<QTemporaryDir>(privateFolder() + QStringLiteral("/run-XXXXXX"));
    } catch (const CommandError&) {
        return {};
    }
    if (!m_folder->isValid()) {
        m_folder.reset();
        return {};
    }
    m_programName = QFileInfo(a68g).fileName();
    m_source = source;
    m_timer.start();
    return m_folder->path();
}

void RunWatch::stop()
{
    m_timer.stop();
    m_folder.reset();
    m_source.clear();
}

void RunWatch::poll()
{
    // The script writes the status after the session has ended and its
    // log is complete.
    if (!m_folder || !QFileInfo::exists(runStatusPath(m_folder->path())))
        return;
    const QByteArray log = readLogTail(runLogPath(m_folder->path()), LogTail);
    const QByteArray source = m_source;
    stop();
    emit ended(runDiagnostics(log, m_programName, source));
}
