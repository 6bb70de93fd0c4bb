#include "toolchain/replacein.h"

#include "toolchain/scripts.h"

// The template fill with one word is exactly this substitution; comparing
// UTF-16 units finds the same occurrences as comparing UTF-8 bytes, since
// neither encoding lets a match start or end inside a character.
QString ReplaceIn(const QString& searchFor, const QString& replaceStr, const QString& str)
{
    return fillTemplate(str, {{searchFor, replaceStr}});
}
