/*
 * Creates a folder path one level at a time on Unix, then checks and tightens the last folder
 * alone; elsewhere it just makes the path.
 */
#include "core/ownerfolder.h"

#include "core/commanderror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

void makeOwnerOnlyFolder(const QString& path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
#ifdef Q_OS_UNIX
    // mkpath would give the folders it makes the umask's mode, readable by
    // all for a while; each is made 0700 from the start.
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString level;
    for (const QString& part : parts) {
        level += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(level);
        // An existing level may also fail with another error, such as EACCES, hence the isDir
        // test. A plain file passes as EEXIST but fails at the next level or in the check below.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST && !QFileInfo(level).isDir())
            throw unableToCreate(QDir::toNativeSeparators(absolute));
    }
    const QByteArray native = QFile::encodeName(absolute);
    struct stat info {};
    // lstat doesn't follow a link, so one at the end is refused. An own folder at 0755 is narrowed
    // to 0700.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()
        || ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0))
        throw unableToCreate(QDir::toNativeSeparators(absolute));
#else
    if (!QDir().mkpath(absolute))
        throw unableToCreate(QDir::toNativeSeparators(absolute));
#endif
}
