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

}  // namespace search

void SetSelLength(SourceEditor& textComponent, qint32 newValue)
{
    const qint64 start = textComponent.selectionStartPos();
    const qint64 end = start + newValue;
    if (end < 0 || end > std::numeric_limits<qint32>::max())
        throw CommandError(QStringLiteral("Range check error"));
    textComponent.selectBytes(int(start), int(end));
}
