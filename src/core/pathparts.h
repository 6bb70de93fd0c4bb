// Path pieces by the rules the IDE shows and builds paths with.
#pragma once

#include <QString>

// Which characters separate a path's parts: on Windows "\", "/" and the
// drive's ":", elsewhere only "/" ("\" and ":" may be part of a name there).
enum class PathStyle { Windows, Posix };
#ifdef Q_OS_WIN
inline constexpr PathStyle HostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle HostPathStyle = PathStyle::Posix;
#endif

// Everything after the last separator; the whole path when it has none.
QString fileNamePart(const QString& path, PathStyle style = HostPathStyle);
// Everything before the last separator; a root ("C:\", "/") keeps its separator.
QString folderPart(const QString& path, PathStyle style = HostPathStyle);
// folder and name joined by the native separator, without doubling one
// that the folder (a root) already ends with.
QString pathInFolder(const QString& folder, const QString& name);
