// Path pieces and the window title, by the rules the IDE shows them with.
#pragma once

#include <QString>

inline constexpr char AppName[] = "Algol68";
inline constexpr char NewFileName[] = "Untitled";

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
// 'Algol68 : [hello.a68]'
QString windowTitle(const QString& path);
