// The watch on a run: a file system watch on the run's folder that looks
// for the status file at each change, then reads the log and removes the
// folder.
#include "toolchain/runwatch.h"

#include "core/commanderror.h"
#include "core/privatefolder.h"
#include "toolchain/runlog.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

RunWatch::RunWatch(QObject* parent) : QObject(parent)
{
    m_fallback.setInterval(FallbackPoll);
    connect(&m_fallback, &QTimer::timeout, this, &RunWatch::look);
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
    // A watcher of its own for each run: what a stopped one still has
    // queued goes with it.
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &RunWatch::look);
    if (!m_watcher->addPath(m_folder->path()))
        m_fallback.start();
    return m_folder->path();
}

void RunWatch::stop()
{
    m_fallback.stop();
    // Later: this may run within its signal.
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_folder.reset();
    m_source.clear();
}

void RunWatch::look()
{
    // The script writes the status after the session has ended and its
    // log is complete.
    if (!m_folder || !QFileInfo::exists(runStatusPath(m_folder->path())))
        return;
    const QByteArray log = readLogTail(runLogPath(m_folder->path()), LogTail);
    const QByteArray source = m_source;
    stop();
    emit ended(reportWithHints(runDiagnostics(log, m_programName, source), source));
}
