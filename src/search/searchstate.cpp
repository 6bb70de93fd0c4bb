#include "search/searchstate.h"

#include "core/commanderror.h"
#include "editor/sourceeditor.h"

#include <limits>

namespace search {

qint32 remainderStart(qsizetype textLength, qint32 fpos)
{
    if (textLength > std::numeric_limits<qint32>::max() || fpos < 0)
        throw CommandError(QStringLiteral("Range check error"));
    return qint32(qMin<qsizetype>(fpos, textLength));
}

std::optional<TextMatch> searchFrom(QByteArrayView rest, qint32 start, const SearchPattern& pattern)
{
    std::optional<TextMatch> match = pattern.findIn(rest, 0);
    if (match) {
        match->start += start;
        match->end += start;
    }
    return match;
}

std::optional<TextMatch> searchPiece(QByteArrayView rest, qint32 start, qsizetype from, qsizetype size,
                                     const SearchPattern& pattern)
{
    const qsizetype startsBefore = qMin(rest.size(), from + size);
    // An occurrence that starts in the piece may end after it; the search
    // reads no further than the longest one from its start, so it decides
    // as it would over all of rest.
    const qsizetype readTo = qMin(rest.size(), startsBefore + pattern.longestMatch());
    std::optional<TextMatch> match = pattern.findIn(rest.first(readTo), from);
    if (!match || match->start >= startsBefore)
        return std::nullopt;
    match->start += start;
    match->end += start;
    return match;
}

}  // namespace search

void SetSelLength(SourceEditor& textComponent, qint32 newValue)
{
    const qint64 start = textComponent.selectionStartPos();
    const qint64 end = start + newValue;
    if (end < 0 || end > std::numeric_limits<qint32>::max())
        throw CommandError(QStringLiteral("Range check error"));
    textComponent.selectBytes(int(start), int(end));
}
