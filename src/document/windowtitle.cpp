/*
 * Puts a path's file name into the title text, and escapes Qt's modified-mark placeholder in a
 * finished title.
 */
#include "document/windowtitle.h"

#include "core/pathparts.h"

QString windowTitle(const QString& path)
{
    return QStringLiteral("%1 : [%2]").arg(QLatin1String(AppName), fileNamePart(path));
}

QString literalWindowTitle(const QString& title)
{
    QString literal = title;
    return literal.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}
