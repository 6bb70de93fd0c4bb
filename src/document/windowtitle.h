// The window title, and the names the document commands treat specially.
#pragma once

#include <QString>

inline constexpr char AppName[] = "Algol68";
inline constexpr char NewFileName[] = "Untitled";

// 'Algol68 : [hello.a68]'
QString windowTitle(const QString& path);
