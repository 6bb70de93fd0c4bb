#include "core/pathparts.h"

#include <QDir>

namespace {

int lastSeparator(const QString& path, PathStyle style)
{
    if (style == PathStyle::Posix)
        return int(path.lastIndexOf(QLatin1Char('/')));
    for (int i = int(path.size()) - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':'))
            return i;
    }
    return -1;
}

}  // namespace

QString fileNamePart(const QString& path, PathStyle style)
{
    return path.mid(lastSeparator(path, style) + 1);
}

QString folderPart(const QString& path, PathStyle style)
{
    const int sep = lastSeparator(path, style);
    if (sep < 0)
        return QString();
    // A root keeps its separator: "C:\x.a68" lives in "C:\", "/x.a68" in
    // "/", and "C:x.a68" in "C:".
    const bool root = sep == 0 || path[sep] == QLatin1Char(':') || (sep == 2 && path[1] == QLatin1Char(':'));
    return path.left(root ? sep + 1 : sep);
}

QString pathInFolder(const QString& folder, const QString& name)
{
    // Off Windows a folder may end in a "\" that belongs to its name.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder + name;
    return folder + QDir::separator() + name;
}
