#include "document/loadrules.h"

#include "core/commanderror.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#else
#include <QFileInfo>
#endif

namespace {

constexpr qint64 ReadBuffers = 16 << 20;  // a piece of the file and its converted text, with room

QString quoted(const QString& path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString sizeWithBytes(qint64 bytes)
{
    return QStringLiteral("%1 (%2 bytes)").arg(sizeText(bytes)).arg(bytes);
}

}  // namespace

FileKind fileKindOf(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return FileKind::Missing;
    if (S_ISREG(info.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(info.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(info.st_mode))
        return FileKind::Pipe;
    if (S_ISSOCK(info.st_mode))
        return FileKind::Socket;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return FileKind::Device;
    return FileKind::Other;
#else
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return FileKind::Missing;
    if (info.isDir())
        return FileKind::Folder;
    return info.isFile() ? FileKind::Regular : FileKind::Other;
#endif
}

void requireRegularFile(const QString& path)
{
    QString what;
    switch (fileKindOf(path)) {
    case FileKind::Missing:
    case FileKind::Regular: return;
    case FileKind::Folder: what = QStringLiteral(" (a folder)"); break;
    case FileKind::Pipe: what = QStringLiteral(" (a named pipe)"); break;
    case FileKind::Socket: what = QStringLiteral(" (a socket)"); break;
    case FileKind::Device: what = QStringLiteral(" (a device)"); break;
    case FileKind::Other: break;
    }
    throw CommandError(quoted(path) + QStringLiteral(" is not a regular file") + what);
}

qint64 loadMemoryNeed(qint64 textBytes)
{
    return 3 * textBytes + ReadBuffers;
}

qint64 availableMemory()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    // "MemAvailable:   23747188 kB"
    for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool ok = false;
        const qint64 kb = parts.value(1).toLongLong(&ok);
        return ok && parts.value(2) == "kB" ? kb * 1024 : -1;
    }
    return -1;
}

LoadLimits measuredLimits(const LoadLimits& limits)
{
    LoadLimits measured = limits;
    if (measured.memoryBytes == LoadLimits::Measure)
        measured.memoryBytes = availableMemory();
    return measured;
}

void checkLoadSize(const QString& path, qint64 bytes, const LoadLimits& limits)
{
    const bool tooMuchText = bytes > limits.textBytes;
    const qint64 need = loadMemoryNeed(bytes);
    const bool tooLittleMemory = limits.memoryBytes >= 0 && need > limits.memoryBytes;
    if (!tooMuchText && !tooLittleMemory)
        return;
    const QString start = quoted(path) + QStringLiteral(" is too large to open: ") + sizeWithBytes(bytes);
    if (tooMuchText)
        throw CommandError(start + QStringLiteral("; the editor holds at most ") + sizeWithBytes(limits.textBytes));
    throw CommandError(start + QStringLiteral(" would need about %1 of memory, and %2 is free")
                                   .arg(sizeText(need), sizeText(limits.memoryBytes)));
}
