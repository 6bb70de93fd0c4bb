#include "document/recoveryfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString ideStateFolder()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt 6.4 has no StateLocation; this is the XDG rule it would follow.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/zorvik");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zorvik");
#endif
}

QString recoveryFolder(const QString& stateFolder, const QString& startFolder)
{
    // A start folder may be long or hold any character; its hash makes a
    // plain name. The copy names its folder too, and a reader checks it.
    const QByteArray hash = QCryptographicHash::hash(startFolder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return stateFolder + QStringLiteral("/recovery/") + QString::fromLatin1(hash);
}

QString recoveryCopyPath(const QString& folder, const ProcessIdentity& writer, qint64 startedMsecs)
{
    return folder + QStringLiteral("/copy-%1-%2").arg(writer.pid).arg(startedMsecs) + QLatin1String(RecoverySuffix);
}

QStringList recoveryCopies(const QString& folder)
{
    const QDir dir(folder);
    QStringList copies;
    for (const QString& name : dir.entryList({QStringLiteral("*") + QLatin1String(RecoverySuffix)}, QDir::Files,
                                             QDir::Name))
        copies << dir.filePath(name);
    return copies;
}

QString setRecoveryCopyAside(const QString& path)
{
    QString aside = path + QLatin1String(UnreadableSuffix);
    for (int n = 2; QFile::exists(aside); ++n)
        aside = path + QStringLiteral(".%1").arg(n) + QLatin1String(UnreadableSuffix);
    return QFile::rename(path, aside) ? aside : QString();
}
