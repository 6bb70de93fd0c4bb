/*
 * Builds the open and create errors around a path, and the error box's text, where a message gets
 * a full stop only if it lacks one.
 */
#include "app/commanderror.h"

CommandError unableToOpen(const QString& path)
{
    return CommandError(QStringLiteral("Unable to open file \"%1\"").arg(path));
}

CommandError unableToCreate(const QString& path)
{
    return CommandError(QStringLiteral("Unable to create file \"%1\"").arg(path));
}

QString errorBoxText(const QString& message)
{
    QString text = message;
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QStringLiteral("\n\nPress OK to ignore and risk data corruption.\nPress Abort to kill the program.");
}
