/*
 * Builds each changed recent list as a new one and leaves the caller's alone; paths are compared
 * as plain strings, letter case included.
 */
#include "core/recentfiles.h"

#include <QDir>

QStringList withRecentFile(const QStringList& list, const QString& path)
{
    if (path.isEmpty())
        return list;
    // Taking the path out first keeps it single: a, b, c with c gives c, a, b.
    QStringList out = withoutRecentFile(list, path);
    out.prepend(path);
    while (out.size() > RecentFilesMax)
        out.removeLast();
    return out;
}

QStringList withoutRecentFile(const QStringList& list, const QString& path)
{
    QStringList out = list;
    out.removeAll(path);
    return out;
}

QStringList tidyRecentFiles(const QStringList& list)
{
    QStringList out;
    for (const QString& path : list)
        if (QDir::isAbsolutePath(path) && !out.contains(path) && out.size() < RecentFilesMax)
            out << path;
    return out;
}
