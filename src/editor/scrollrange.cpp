#include "editor/scrollrange.h"

#include "editor/lexers/scintillacall.h"

#include <Qsci/qsciscintilla.h>
#include <algorithm>

using Sci = QsciScintillaBase;

ScrollRange::ScrollRange(QsciScintilla& editor) : m_editor(editor), m_widths(MaxColumns, TabWidth) {}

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
    m_pendingFirst = -1;
    m_widths.clear();
    const ScintillaCall call(&m_editor);
    const intptr_t length = call(Sci::SCI_GETLENGTH);
    m_widths.add(QByteArrayView(reinterpret_cast<const char*>(call(Sci::SCI_GETRANGEPOINTER, 0, length)), length));
    update();
}

// An edit changes the lines from the one holding its position to the one
// holding its end. Widths leave line ends out, so a CR and an LF that come
// together or apart change no line's width.
void ScrollRange::beforeChange(long position, long length, bool insertion)
{
    flush();
    const int first = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position));
    const int last = insertion ? first : int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position + length));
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
    m_columns = m_widths.widest();
    // One column more than the longest line, for the caret at its end.
    const long columnWidth = m_editor.SendScintilla(Sci::SCI_TEXTWIDTH, Sci::STYLE_DEFAULT, "M");
    m_editor.SendScintilla(Sci::SCI_SETSCROLLWIDTH, std::max(1L, (m_columns + 1) * columnWidth));
}
