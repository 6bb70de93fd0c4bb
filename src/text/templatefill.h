// Filling a text's placeholder words: the script templates, and the plain
// substitution of one substring that derives file names.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Replaces the placeholders (word, value) in one pass from left to right:
// a value once inserted is never searched again, so a path that contains a
// placeholder word arrives unchanged. Where two words start at the same
// place, the earlier in the list wins.
QString fillTemplate(const QString& text, const QList<QPair<QString, QString>>& substitutions);

// Every occurrence of searchFor in str replaced by replaceStr, left to right,
// case-exact, never overlapping; the inserted text is not searched again.
// An empty searchFor leaves str as it is.
QString ReplaceIn(const QString& searchFor, const QString& replaceStr, const QString& str);
