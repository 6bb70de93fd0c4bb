#include "editor/scrollrange.h"

#include "editor/lexers/scintillacall.h"

#include <Qsci/qsciscintilla.h>
#include <algorithm>

using Sci = QsciScintillaBase;

ScrollRange::ScrollRange(QsciScintilla& editor) : m_editor(editor), m_widths(MaxColumns, TabWidth)
{
    m_slices.setInterval(0);
    QObject::connect(&m_slices, &QTimer::timeout, &m_slices, [this] { countSlice(); });
}

// Reads no further into a line than the cap can reach (a column takes at
// most four bytes), so that many edits in one long line (a replace-all)
// cost no more than in a short one.
int ScrollRange::width(int line) const
{
    const ScintillaCall call(&m_editor);
    const intptr_t start = call(Sci::SCI_POSITIONFROMLINE, uintptr_t(line));
    const intptr_t end = std::min<intptr_t>(call(Sci::SCI_GETLINEENDPOSITION, uintptr_t(line)),
                                            start + 4 * intptr_t(MaxColumns));
    if (end <= start)
        return 0;
    const auto* text = reinterpret_cast<const char*>(call(Sci::SCI_GETRANGEPOINTER, uintptr_t(start), end - start));
    return LineWidths::columns(QByteArrayView(text, end - start), MaxColumns, TabWidth);
}

void ScrollRange::reset()
{
    startCount();
    countSlice();
}

void ScrollRange::startCount()
{
    m_pendingFirst = -1;
    m_widths.clear();
    m_countedTo = 0;
}

// Whole lines from where the count stands, up to a slice's bytes (at least
// one line); the range is set when the last line is counted.
void ScrollRange::countSlice()
{
    if (isCounted()) {
        m_slices.stop();
        return;
    }
    const ScintillaCall call(&m_editor);
    const intptr_t lines = call(Sci::SCI_GETLINECOUNT);
    const intptr_t length = call(Sci::SCI_GETLENGTH);
    const intptr_t start = std::min<intptr_t>(m_countedTo, length);
    const intptr_t startLine = call(Sci::SCI_LINEFROMPOSITION, uintptr_t(start));
    intptr_t endLine = call(Sci::SCI_LINEFROMPOSITION, uintptr_t(std::min<intptr_t>(length, start + SliceBytes))) + 1;
    endLine = std::min(std::max(endLine, startLine + 1), lines);
    const intptr_t end = endLine >= lines ? length : call(Sci::SCI_POSITIONFROMLINE, uintptr_t(endLine));
    if (end > start)
        m_widths.add(QByteArrayView(reinterpret_cast<const char*>(call(Sci::SCI_GETRANGEPOINTER, uintptr_t(start), end - start)),
                                    end - start));
    if (endLine >= lines) {
        m_countedTo = -1;
        m_slices.stop();
        update();
        return;
    }
    m_countedTo = long(end);
    m_slices.start(0);
}

// An edit changes the lines from the one holding its position to the one
// holding its end. Widths leave line ends out, so a CR and an LF that come
// together or apart change no line's width. While the first count goes on,
// only the lines it has counted are counted again; those past it wait.
void ScrollRange::beforeChange(long position, long length, bool insertion)
{
    flush();
    const bool counting = !isCounted();
    // The count waits while typing goes on.
    if (counting)
        m_slices.start(TypingPauseMs);
    if (counting && position >= m_countedTo)
        return;  // past the count: counted when it gets there
    const int first = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position));
    int last = insertion ? first : int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position + length));
    if (counting) {
        const int lastCounted = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, m_countedTo)) - 1;
        if (!insertion && position + length >= m_countedTo) {
            // The edit joins counted lines to the ones not counted yet: the
            // count goes on from its first line.
            for (int line = first; line <= lastCounted; ++line)
                m_widths.removeLine(width(line));
            m_countedTo = long(m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, first));
            return;
        }
        last = std::min(last, lastCounted);
        m_countedTo += insertion ? length : -length;
    }
    for (int line = first; line <= last; ++line)
        m_widths.removeLine(width(line));
    m_pendingFirst = first;
    m_pendingEnd = insertion ? position + length : position;
}

void ScrollRange::flush()
{
    if (m_pendingFirst < 0)
        return;
    const int last = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, m_pendingEnd));
    for (int line = m_pendingFirst; line <= last; ++line)
        m_widths.addLine(width(line));
    m_pendingFirst = -1;
    if (m_widths.widest() != m_columns)
        update();
}

void ScrollRange::update()
{
    if (!isCounted())
        return;  // set once the count is done
    m_columns = m_widths.widest();
    // One column more than the longest line, for the caret at its end.
    const long columnWidth = m_editor.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, "M");
    m_editor.SendScintilla(Sci::SCI_SETSCROLLWIDTH, std::max(1L, (m_columns + 1) * columnWidth));
}
