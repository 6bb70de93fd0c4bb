// Helpers for the recovery tests: what a copy on disk holds, copies planted
// as another IDE would have left them, and writers that run or ran.
#pragma once

#include "core/processidentity.h"
#include "document/recoverycopy.h"
#include "document/recoveryfolder.h"
#include "testutil.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTest>

// The document bytes of the copy at `path`; "<missing>" when there is no
// file, "<fault: why>" when it is not a whole copy.
inline QByteArray copyBytes(const QString& path)
{
    if (!QFile::exists(path))
        return "<missing>";
    const RecoveryFile copy = readRecoveryFile(path);
    if (!copy.fault.isEmpty())
        return "<fault: " + copy.fault.toUtf8() + ">";
    QByteArray bytes;
    if (!readRecoveryBytes(copy, [&](QByteArrayView piece) { bytes += piece; }))
        return "<fault: unreadable bytes>";
    return bytes;
}

// A copy as an IDE started in `startFolder` leaves it; returns its path.
inline QString plantCopy(const QString& folder, const QString& name, const QString& documentPath,
                         const QString& startFolder, const ProcessIdentity& writer, const QByteArray& fileBytes,
                         const QDateTime& time = QDateTime::currentDateTimeUtc())
{
    RecoveryHeader header;
    header.documentPath = documentPath;
    header.startFolder = startFolder;
    header.time = time;
    header.writer = writer;
    header.size = fileBytes.size();
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + RecoverySuffix;
    if (!writeFile(path, encodeRecoveryHeader(header) + fileBytes))
        QTest::qFail("cannot plant a copy", __FILE__, __LINE__);
    return path;
}

// Another process that runs until it is ended: a writer that still runs,
// and afterwards one that has gone.
class OtherProcess {
public:
    OtherProcess()
    {
        m_process.start("sh", {"-c", "read line"});
        m_process.waitForStarted(10000);
        m_identity = runningProcess(m_process.processId()).value_or(ProcessIdentity{});
    }
    ~OtherProcess() { end(); }
    const ProcessIdentity& identity() const { return m_identity; }
    void end()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    QProcess m_process;
    ProcessIdentity m_identity;
};

// A writer that ran in this boot and has gone.
inline ProcessIdentity goneWriter()
{
    OtherProcess other;
    const ProcessIdentity identity = other.identity();
    other.end();
    return identity;
}
