#include "editor/bookmarks.h"

#include <QColor>
#include <Qsci/qsciscintilla.h>

using Sci = QsciScintillaBase;

void Bookmarks::defineMarkers()
{
    for (int n = 0; n < 10; ++n) {
        m_editor.SendScintilla(Sci::SCI_MARKERDEFINE, n, Sci::SC_MARK_CHARACTER + '0' + n);
        m_editor.SendScintilla(Sci::SCI_MARKERSETFORE, n, QColor(Qt::darkBlue));
    }
}

void Bookmarks::go(int n)
{
    const Mark& m = m_marks[n];
    if (m.handle < 0)
        return;
    const long line = m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, m.handle);
    if (line < 0)
        return;
    const long lineEnd = m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    const long pos = qMin(m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line) + m.column, lineEnd);
    m_editor.SendScintilla(Sci::SCI_GOTOPOS, pos);
}

void Bookmarks::set(int n)
{
    Mark& m = m_marks[n];
    const long caret = m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    const long line = m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret);
    const bool sameLine = m.handle >= 0 && m_editor.SendScintilla(Sci::SCI_MARKERLINEFROMHANDLE, m.handle) == line;
    if (m.handle >= 0)
        m_editor.SendScintilla(Sci::SCI_MARKERDELETEHANDLE, m.handle);
    m = Mark();
    if (sameLine)
        return;
    m.handle = int(m_editor.SendScintilla(Sci::SCI_MARKERADD, line, n));
    m.column = int(caret - m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
}
