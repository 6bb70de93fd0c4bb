/*
 * Reads and writes a Preferences value as an INI file through QSettings, and edits the breakpoint
 * list inside such a value. Reading judges each value separately, so a bad one falls back without
 * spoiling the rest. Writing first restricts who may read the file, then sets its keys over what
 * is already there. The breakpoint functions work in memory only: a change lasts past this run
 * once writePreferences() has stored it.
 */
#include "core/preferences.h"

#include "core/commanderror.h"
#include "core/newfile.h"
#include "core/ownerfolder.h"
#include "core/recentfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <optional>

namespace {

const QString Algol68HighlightingKey = QStringLiteral("editor/algol68Highlighting");
const QString RecentKey = QStringLiteral("files/recent");
const QString CheckAsYouTypeKey = QStringLiteral("check/asYouType");
const QString OutputPaneWidthKey = QStringLiteral("output/paneWidth");
const QString OutputPaneHeightKey = QStringLiteral("output/paneHeight");
const QString DebugViewsWidthKey = QStringLiteral("debug/viewsWidth");
const QString DebugViewsHeightKey = QStringLiteral("debug/viewsHeight");
const QString BreakpointsKey = QStringLiteral("debug/breakpoints");
// A size past this is no pane's.
constexpr int PaneSizeMax = 100000;
const QString CompleteAsYouTypeKey = QStringLiteral("editor/completeAsYouType");

// A pane's size in pixels; 0 for none, or for anything that is none.
int readPaneSize(const QSettings& settings, const QString& key)
{
    // A missing key, text that is no number and a number too large for an int all leave ok false.
    // So "12px" and "100001" give 0, while "100000" is kept.
    bool ok = false;
    const int size = settings.value(key).toString().toInt(&ok);
    return ok && size > 0 && size <= PaneSizeMax ? size : 0;
}

void writePaneSize(QSettings& settings, const QString& key, int size)
{
    // A size of 0 leaves the key alone: a width of 400 already in the file stays there when the
    // preferences hold 0.
    if (size > 0)
        settings.setValue(key, size);
}

// "true" or "false" as QSettings writes them; anything else is no value.
std::optional<bool> readBool(const QVariant& value)
{
    // The comparison is exact, so "True" or "1" is no value and the caller falls back to its
    // default.
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

}  // namespace

QString preferencesFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zorvik/zorvik.conf");
}

Preferences readPreferences(const QString& file)
{
    Preferences p;
    const QSettings settings(file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return p;
    // The fallback is the member's own initial value, so the defaults are stated once, in the
    // struct.
    p.algol68Highlighting = readBool(settings.value(Algol68HighlightingKey)).value_or(p.algol68Highlighting);
    p.recentFiles = tidyRecentFiles(settings.value(RecentKey).toStringList());
    p.checkAsYouType = readBool(settings.value(CheckAsYouTypeKey)).value_or(p.checkAsYouType);
    p.outputPaneWidth = readPaneSize(settings, OutputPaneWidthKey);
    p.outputPaneHeight = readPaneSize(settings, OutputPaneHeightKey);
    p.debugViewsWidth = readPaneSize(settings, DebugViewsWidthKey);
    p.debugViewsHeight = readPaneSize(settings, DebugViewsHeightKey);
    // QSettings stores a list of one as a plain string, which toStringList() turns back into a
    // list. An entry without '|' names no file and does not count towards the limit.
    for (const QString& entry : settings.value(BreakpointsKey).toStringList())
        if (entry.contains(QLatin1Char('|')) && p.breakpoints.size() < BreakpointFilesMax)
            p.breakpoints << entry;
    p.completeAsYouType = readBool(settings.value(CompleteAsYouTypeKey)).value_or(p.completeAsYouType);
    return p;
}

namespace {

// The file names the user's files and their breakpoints: the user's alone
// to read. Made so before QSettings writes it, which keeps a file's mode.
void keepPrivate(const QString& file)
{
    const QString folder = QFileInfo(file).path();
    try {
        makeOwnerOnlyFolder(folder);
    } catch (const CommandError&) {
        // A failure here goes unreported; it shows when writePreferences() syncs and checks the
        // status.
        QDir().mkpath(folder);  // a folder of the user's making: as it is
    }
    QFile existing(file);
    if (!existing.exists()) {
        NewFile made;
        made.create(file, NewFile::OwnerOnly);
    } else if (existing.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                         | QFileDevice::WriteOther)) {
        // This replaces the whole set of permissions: a file of mode 0644 becomes 0600.
        existing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

}  // namespace

bool writePreferences(const QString& file, const Preferences& p)
{
    keepPrivate(file);
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(Algol68HighlightingKey, p.algol68Highlighting);
    settings.setValue(RecentKey, p.recentFiles);
    settings.setValue(CheckAsYouTypeKey, p.checkAsYouType);
    writePaneSize(settings, OutputPaneWidthKey, p.outputPaneWidth);
    writePaneSize(settings, OutputPaneHeightKey, p.outputPaneHeight);
    writePaneSize(settings, DebugViewsWidthKey, p.debugViewsWidth);
    writePaneSize(settings, DebugViewsHeightKey, p.debugViewsHeight);
    // An empty list has to remove the key, or the breakpoints the user cleared would be back at
    // the next start.
    if (!p.breakpoints.isEmpty())
        settings.setValue(BreakpointsKey, p.breakpoints);
    else
        settings.remove(BreakpointsKey);
    settings.setValue(CompleteAsYouTypeKey, p.completeAsYouType);
    // Writes now instead of at some later point, so that the status below covers the write itself.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

namespace {

// The entry's path, after the first '|' (a path may hold one too).
QString entryPath(const QString& entry)
{
    // For "3 17|/a|b.a68" this gives "/a|b.a68". Without a '|' indexOf() is -1 and the whole entry
    // comes back.
    return entry.mid(entry.indexOf(QLatin1Char('|')) + 1);
}

}  // namespace

QList<int> breakpointsOf(const Preferences& preferences, const QString& path)
{
    QList<int> lines;
    // An empty path would otherwise match an entry that ends at its '|'.
    if (path.isEmpty())
        return lines;
    for (const QString& entry : preferences.breakpoints) {
        if (entryPath(entry) != path)
            continue;
        // Words that are no positive number, and repeats, are passed over: "12 x 12 -3 40|/p.a68"
        // gives 12 and 40, in the order stored.
        for (const QString& word : entry.left(entry.indexOf(QLatin1Char('|'))).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int line = word.toInt(&ok);
            if (ok && line > 0 && !lines.contains(line))
                lines << line;
        }
    }
    return lines;
}

void setBreakpointsOf(Preferences& preferences, const QString& path, const QList<int>& lines)
{
    if (path.isEmpty())
        return;
    // Taking the old entry out before appending keeps one entry per path and moves this file to
    // the end, the most recent place. With no lines to keep, the removal is all that happens.
    preferences.breakpoints.removeIf([&](const QString& entry) { return entryPath(entry) == path; });
    if (lines.isEmpty())
        return;
    QStringList words;
    for (const int line : lines)
        words << QString::number(line);
    preferences.breakpoints << words.join(QLatin1Char(' ')) + QLatin1Char('|') + path;
    // The front holds the files set longest ago, so a 51st file pushes out the first.
    while (preferences.breakpoints.size() > BreakpointFilesMax)
        preferences.breakpoints.removeFirst();
}
