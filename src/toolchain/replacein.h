// Substitution of every occurrence of one substring, as the script
// templates and file names need it.
#pragma once

#include <QString>

// Every occurrence of searchFor in str replaced by replaceStr, left to right,
// case-exact, never overlapping; the inserted text is not searched again.
// An empty searchFor leaves str as it is.
QString ReplaceIn(const QString& searchFor, const QString& replaceStr, const QString& str);
