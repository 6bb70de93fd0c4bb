// The window title, and the names the document commands treat specially.
#pragma once

#include <QString>

inline constexpr char AppName[] = "Algol68";
inline constexpr char NewFileName[] = "Untitled";

// 'Algol68 : [hello.a68]'
QString windowTitle(const QString& path);

// The title as QWidget::setWindowTitle must be given it to show as it is:
// Qt reads "[*]" as the place of the modified mark and drops it, so each
// one (in a file name, or made by a name ending in "[*" and the closing
// bracket) is doubled, which Qt shows as one.
QString literalWindowTitle(const QString& title);
