/*
 * Decides whether a path may be loaded and whether its text fits the editor and the free memory.
 * The kind of file comes from the file system, and the memory from /proc and the control groups,
 * where the tightest limit counts. A load first fixes its limits with measuredLimits and then
 * passes them to checkLoadSize, as often as the text grows. Through all the memory functions -1
 * means unknown or unlimited, and an unknown amount refuses nothing.
 */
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
    // The C locale keeps the text the same on every machine; units step by 1024, so 1536 bytes
    // reads "1.5 kB".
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
    // stat follows links: a link counts as what it points to, and a dangling one as missing. So
    // does a path that cannot be looked up for another reason, such as a folder closed to the
    // user.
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
    // A missing file passes here, since the attempt to open it afterwards reports it.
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
    // For 100 MiB of text this gives 3 * 100 + 16 = 316 MiB.
    return 3 * textBytes + ReadBuffers;
}

namespace {

// "MemAvailable:   23747188 kB" in root/proc/meminfo; -1 when not there.
qint64 meminfoAvailable(const QDir& root)
{
    QFile meminfo(root.filePath(QStringLiteral("proc/meminfo")));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the end is known by the empty line readLine
    // returns, not by the size.
    for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool ok = false;
        // value() gives an empty field when the line is too short, which ends in -1 instead of a
        // failed index. 23747188 kB becomes 24317120512 bytes.
        const qint64 kb = parts.value(1).toLongLong(&ok);
        return ok && parts.value(2) == "kB" ? kb * 1024 : -1;
    }
    return -1;
}

// A control group file holding one number; -1 when missing, "max" or not a
// number.
qint64 groupNumber(const QDir& group, const char* name)
{
    QFile file(group.filePath(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 value = file.readAll().trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

// A "key value" line of a group's memory.stat; 0 when not there.
qint64 groupStat(const QDir& group, const QByteArray& key)
{
    QFile file(group.filePath(QStringLiteral("memory.stat")));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 2 && parts[0] == key)
            return qMax<qint64>(0, parts[1].toLongLong());
    }
    return 0;
}

// The two versions of the interface name the same three things differently.
struct GroupFiles {
    const char* limit;
    const char* usage;
    QByteArray cache;  // the group's file cache (with its children's) in memory.stat
};
const GroupFiles Version2{"memory.max", "memory.current", "file"};
const GroupFiles Version1{"memory.limit_in_bytes", "memory.usage_in_bytes", "total_cache"};

// Version 1 writes "no limit" as the largest page-aligned number.
constexpr qint64 NoLimitFrom = qint64(1) << 60;

// The least room under the limits from `mount`/`path` up to `mount`; -1
// when none binds. Groups the process cannot see (a container that shows
// only its own part of the tree) are passed over.
qint64 groupRoom(const QDir& mount, QString path, const GroupFiles& files)
{
    qint64 room = -1;
    for (;;) {
        // The leading slash is dropped because QDir::filePath returns an absolute path as it is,
        // without the mount in front.
        const QDir group(mount.filePath(path.mid(1)));
        const qint64 limit = groupNumber(group, files.limit);
        if (limit >= 0 && limit < NoLimitFrom) {
            // File cache counts as usage, but the kernel can reclaim it, so it is taken off: limit
            // 1000, usage 700 and cache 300 leave 600. An unreadable usage file (-1) counts as
            // nothing used.
            const qint64 used = qMax<qint64>(0, groupNumber(group, files.usage) - groupStat(group, files.cache));
            const qint64 left = qMax<qint64>(0, limit - used);
            room = room < 0 ? left : qMin(room, left);
        }
        if (path == QLatin1String("/"))
            return room;
        // Goes up one group: "/a/b", "/a", "/". Keeping at least one character lets the root be
        // reached and looked at too. The path must begin with a slash, as controlGroupRoom checks,
        // or the loop would not end.
        path.truncate(qMax(1, int(path.lastIndexOf(QLatin1Char('/')))));
    }
}

// The least room under the control groups of root/proc/self/cgroup:
// "0::/path" for version 2 (mounted at sys/fs/cgroup), "N:memory:/path"
// (the controllers a comma list) for version 1 (at sys/fs/cgroup/memory).
qint64 controlGroupRoom(const QDir& root)
{
    QFile cgroup(root.filePath(QStringLiteral("proc/self/cgroup")));
    if (!cgroup.open(QIODevice::ReadOnly))
        return -1;
    qint64 room = -1;
    for (QByteArray line = cgroup.readLine(); !line.isEmpty(); line = cgroup.readLine()) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        if (fields.size() < 3 || !fields[2].startsWith('/'))
            continue;
        // A group's name may itself hold a colon, so the path is everything after the second one,
        // not fields[2]: "0::/a:b" is cut at 1 + 0 + 2 = 3 and gives "/a:b".
        const QString path = QString::fromUtf8(line.trimmed().mid(fields[0].size() + fields[1].size() + 2));
        qint64 left = -1;
        if (fields[0] == "0" && fields[1].isEmpty())
            left = groupRoom(QDir(root.filePath(QStringLiteral("sys/fs/cgroup"))), path, Version2);
        else if (fields[1].split(',').contains("memory"))
            left = groupRoom(QDir(root.filePath(QStringLiteral("sys/fs/cgroup/memory"))), path, Version1);
        if (left >= 0)
            room = room < 0 ? left : qMin(room, left);
    }
    return room;
}

}  // namespace

qint64 availableMemory(const QString& root)
{
    const QDir dir(root);
    const qint64 machine = meminfoAvailable(dir);
    const qint64 group = controlGroupRoom(dir);
    // When one figure is unknown, the larger is the known one; when both are, the result stays -1.
    if (machine < 0 || group < 0)
        return qMax(machine, group);
    return qMin(machine, group);
}

LoadLimits measuredLimits(const LoadLimits& limits)
{
    LoadLimits measured = limits;
    // readDocumentFile measures once and keeps the result for all its checks. Measuring again
    // midway would count the memory the load has already taken twice, as the need is worked out
    // for the whole text so far.
    if (measured.memoryBytes == LoadLimits::Measure)
        measured.memoryBytes = availableMemory();
    return measured;
}

void checkLoadSize(const QString& path, qint64 bytes, const LoadLimits& limits)
{
    const bool tooMuchText = bytes > limits.textBytes;
    const qint64 need = loadMemoryNeed(bytes);
    // A negative figure is an unknown amount and must not be compared, or every file would be
    // refused.
    const bool tooLittleMemory = limits.memoryBytes >= 0 && need > limits.memoryBytes;
    if (!tooMuchText && !tooLittleMemory)
        return;
    const QString start = quoted(path) + QStringLiteral(" is too large to open: ") + sizeWithBytes(bytes);
    // The editor's own limit is named first when both are passed, since freeing memory would not
    // help then.
    if (tooMuchText)
        throw CommandError(start + QStringLiteral("; the editor holds at most ") + sizeWithBytes(limits.textBytes));
    throw CommandError(start + QStringLiteral(" would need about %1 of memory, and %2 is free")
                                   .arg(sizeText(need), sizeText(limits.memoryBytes)));
}
