/*
 * Converts the settings between two lines of bytes and a Settings value, and reads or writes them
 * in the folder passed in. readSettingsFile hands the whole file to parseSettings, which accepts
 * missing lines and mixed line ends; writeSettingsFile writes what formatSettings built.
 */
#include "core/settingsfile.h"

#include "core/atomicfile.h"
#include "core/commanderror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray trimmed(QByteArray line)
{
    int start = 0;
    int end = line.size();
    // Where char is signed, UTF-8 bytes from 128 up would be negative and get trimmed as blanks
    // without the cast.
    while (start < end && static_cast<unsigned char>(line[start]) <= 32)
        ++start;
    while (end > start && static_cast<unsigned char>(line[end - 1]) <= 32)
        --end;
    return line.mid(start, end - start);
}

// The line starting at pos; pos moves past its line end.
QByteArray nextLine(const QByteArray& text, int& pos)
{
    const int start = pos;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n')
        ++pos;
    const QByteArray line = text.mid(start, pos - start);
    if (pos < text.size()) {
        // CR LF is one line end: in "a\r\nb", stopping after the CR would make the second line
        // empty instead of "b". At the end of the text pos stays put, so further calls return
        // empty lines.
        const bool cr = text[pos] == '\r';
        ++pos;
        if (cr && pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return line;
}

QString settingsPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(SettingsFileName));
}

}  // namespace

Settings parseSettings(const QByteArray& bytes)
{
    const int ctrlZ = bytes.indexOf('\x1a');
    const QByteArray text = ctrlZ < 0 ? bytes : bytes.left(ctrlZ);
    int pos = 0;
    Settings settings;
    settings.a68Compiler = QString::fromUtf8(trimmed(nextLine(text, pos)));
    settings.initialUserDir = QString::fromUtf8(trimmed(nextLine(text, pos)));
    return settings;
}

QByteArray formatSettings(const QString& a68Compiler, const QString& initialUserDir)
{
    return a68Compiler.toUtf8() + "\r\n" + initialUserDir.toUtf8() + "\r\n";
}

std::optional<Settings> readSettingsFile(const QString& folder)
{
    const QString path = settingsPath(folder);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw unableToOpen(QDir::toNativeSeparators(path));
    return parseSettings(file.readAll());
}

void writeSettingsFile(const QString& folder, const QString& a68Compiler, const QString& initialUserDir)
{
    writeFileAtomically(settingsPath(folder), formatSettings(a68Compiler, initialUserDir), LinkAtName::FollowOwn);
}
