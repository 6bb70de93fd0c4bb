/*
 * Converts between byte positions and UTF-16 offsets in two steps: the line index gives the offset
 * where a line starts, and Scintilla counts code units from there within that line alone. The
 * conversions call ensureIndex() first, since the index queries depend on it; textBetween() works
 * on bytes and needs no index. Positions and offsets outside the text are clamped to its ends.
 */
#include "editor/accessibleoffsets.h"

#include <QByteArray>
#include <Qsci/qsciscintillabase.h>

namespace {

// One message with integer arguments: positions are qsizetype here, for
// which QScintilla's overloads of SendScintilla are ambiguous.
long call(const QsciScintillaBase& editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor.SendScintilla(message, wParam, lParam);
}

}  // namespace

namespace accessibleoffsets {

namespace {

using Sci = QsciScintillaBase;

void ensureIndex(const QsciScintillaBase& editor)
{
    // Asked first because Scintilla counts the allocations of an index: one on each call would
    // pile up, and releaseIndex() gives back just one.
    if (!(call(editor, Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16))
        call(editor, Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

qsizetype length(const QsciScintillaBase& editor)
{
    return call(editor, Sci::SCI_GETLENGTH);
}

}  // namespace

int offsetOf(QsciScintillaBase& editor, qsizetype position)
{
    ensureIndex(editor);
    position = qBound(qsizetype(0), position, length(editor));
    const long line = call(editor, Sci::SCI_LINEFROMPOSITION, position);
    const long lineStart = call(editor, Sci::SCI_POSITIONFROMLINE, line);
    // In "aé\nxy" the second line starts at byte 4 but offset 3, so position 5 gives 3 + 1 = 4.
    return int(call(editor, Sci::SCI_INDEXPOSITIONFROMLINE, line, long(Sci::SC_LINECHARACTERINDEX_UTF16))
               + call(editor, Sci::SCI_COUNTCODEUNITS, lineStart, long(position)));
}

qsizetype positionOf(QsciScintillaBase& editor, int offset)
{
    ensureIndex(editor);
    if (offset <= 0)
        return 0;
    // Settled here, so that the line lookup below gets only offsets inside the text.
    if (offset >= characterCount(editor))
        return length(editor);
    const long line = call(editor, Sci::SCI_LINEFROMINDEXPOSITION, offset, long(Sci::SC_LINECHARACTERINDEX_UTF16));
    const long lineStart = call(editor, Sci::SCI_POSITIONFROMLINE, line);
    const long lineOffset =
        call(editor, Sci::SCI_INDEXPOSITIONFROMLINE, line, long(Sci::SC_LINECHARACTERINDEX_UTF16));
    // The reverse step: offset 4 in "aé\nxy" is one unit past its line's offset 3, hence byte 4 +
    // 1 = 5.
    return call(editor, Sci::SCI_POSITIONRELATIVECODEUNITS, lineStart, offset - lineOffset);
}

int characterCount(QsciScintillaBase& editor)
{
    ensureIndex(editor);
    const long lastLine = call(editor, Sci::SCI_GETLINECOUNT) - 1;
    const long lastStart = call(editor, Sci::SCI_POSITIONFROMLINE, lastLine);
    return int(call(editor, Sci::SCI_INDEXPOSITIONFROMLINE, lastLine, long(Sci::SC_LINECHARACTERINDEX_UTF16))
               + call(editor, Sci::SCI_COUNTCODEUNITS, lastStart, long(length(editor))));
}

QString textBetween(QsciScintillaBase& editor, qsizetype start, qsizetype end)
{
    start = qBound(qsizetype(0), start, length(editor));
    // Bounded by the clamped start, so an end before the start gives an empty text and not a
    // negative length.
    end = qBound(start, end, length(editor));
    // One byte more than the range, for the zero Scintilla writes after it.
    QByteArray bytes(end - start + 1, Qt::Uninitialized);
    editor.SendScintilla(Sci::SCI_GETTEXTRANGE, int(start), int(end), bytes.data());
    return QString::fromUtf8(bytes.constData(), end - start);
}

void releaseIndex(QsciScintillaBase& editor)
{
    if (call(editor, Sci::SCI_GETLINECHARACTERINDEX) & Sci::SC_LINECHARACTERINDEX_UTF16)
        call(editor, Sci::SCI_RELEASELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
}

}  // namespace accessibleoffsets
