/*
 * Keeps one marker on each line an edit touches, working in two steps. beforeChange() marks the
 * line of the change at once and holds an insertion's byte range in m_pendingStart and
 * m_pendingEnd; flush() turns that range into lines once the text is in the buffer. Each change
 * flushes first, because a further edit would shift the held positions.
 */
#include "editor/changebars.h"

#include "editor/marknumbers.h"

#include <QColor>
#include <Qsci/qsciscintilla.h>

namespace {

const QColor ChangeBarColour(252, 233, 0);
constexpr int Marker = MarkNumbers::ChangeBar;

}  // namespace

ChangeBars::ChangeBars(QsciScintilla& editor) : m_editor(editor) {}

void ChangeBars::defineMarker()
{
    m_editor.SendScintilla(QsciScintillaBase::SCI_MARKERDEFINE, Marker, QsciScintillaBase::SC_MARK_FULLRECT);
    m_editor.SendScintilla(QsciScintillaBase::SCI_MARKERSETBACK, Marker, ChangeBarColour);
    m_editor.SendScintilla(QsciScintillaBase::SCI_MARKERSETFORE, Marker, ChangeBarColour);
}

bool ChangeBars::lineHas(int line) const
{
    return (m_editor.SendScintilla(QsciScintillaBase::SCI_MARKERGET, line) & (1 << Marker)) != 0;
}

void ChangeBars::mark(int firstLine, int lastLine)
{
    // Scintilla stacks a second copy of a marker on a line that already has it, hence the check.
    for (int line = firstLine; line <= lastLine; ++line)
        if (!lineHas(line))
            m_editor.SendScintilla(QsciScintillaBase::SCI_MARKERADD, line, Marker);
}

void ChangeBars::flush()
{
    if (m_pendingStart < 0)
        return;
    const long start = m_pendingStart, end = m_pendingEnd;
    m_pendingStart = m_pendingEnd = -1;
    mark(int(m_editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, start)),
         int(m_editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, end)));
}

void ChangeBars::beforeChange(long position, long length, bool insertion)
{
    // The previous insertion is complete by now.
    flush();
    const int line = int(m_editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    mark(line, line);
    if (insertion) {
        // The inserted text is not in the buffer yet (and the notification
        // does not carry it): mark its lines once it is.
        m_pendingStart = position;
        m_pendingEnd = position + length;
    }
}
