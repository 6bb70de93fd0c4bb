// The list of recent files: the paths last opened or saved, most recent
// first, each once, at most RecentFilesMax of them.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int RecentFilesMax = 8;

// The list with `path` moved (or added) to the front; the oldest drop off
// past the limit. An empty path leaves the list as it is.
QStringList withRecentFile(const QStringList& list, const QString& path);
// The list without `path`.
QStringList withoutRecentFile(const QStringList& list, const QString& path);
// A list as read from the preferences file, made fit to show: absolute
// paths only, no repeats (the first stays), no more than the limit.
QStringList tidyRecentFiles(const QStringList& list);
