#include "editor/scrollrange.h"

#include "editor/lexers/scintillacall.h"

#include <Qsci/qsciscintilla.h>
#include <algorithm>

using Sci = QsciScintillaBase;

ScrollRange::ScrollRange(QsciScintilla& editor) : m_editor(editor), m_widths(MaxColumns, 4) {}

QByteArrayView ScrollRange::lines(int first, int last) const
{
    const long start = m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, first);
    const long lineCount = m_editor.SendScintilla(Sci::SCI_GETLINECOUNT);
    const long end = last + 1 < lineCount ? m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, last + 1)
                                          : m_editor.SendScintilla(Sci::SCI_GETLENGTH);
    if (end <= start)
        return {};
    const ScintillaCall call(&m_editor);
    const auto* text = reinterpret_cast<const char*>(call(Sci::SCI_GETRANGEPOINTER, uintptr_t(start), end - start));
    return QByteArrayView(text, end - start);
}

void ScrollRange::reset()
{
    m_pendingFirst = -1;
    m_widths.clear();
    m_widths.add(lines(0, int(m_editor.SendScintilla(Sci::SCI_GETLINECOUNT)) - 1));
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
    m_widths.remove(lines(first, last));
    m_pendingFirst = first;
    m_pendingEnd = insertion ? position + length : position;
}

void ScrollRange::flush()
{
    if (m_pendingFirst < 0)
        return;
    const int last = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, m_pendingEnd));
    m_widths.add(lines(m_pendingFirst, last));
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
