// Path pieces and the window title, by the rules the IDE shows them with.
#pragma once

#include <QString>

inline constexpr char AppName[] = "Algol68";
inline constexpr char NewFileName[] = "Untitled";

// Everything after the last "\", "/" or ":"; the whole path when it has none.
QString fileNamePart(const QString& path);
// Everything before the last separator; a drive's root keeps its backslash.
QString folderPart(const QString& path);
// 'Algol68 : [hello.a68]'
QString windowTitle(const QString& path);
