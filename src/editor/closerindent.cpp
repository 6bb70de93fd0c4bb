#include "editor/closerindent.h"

#include "editor/lexers/scintillasourcelines.h"
#include "text/a68leadingcloser.h"

#include <Qsci/qsciscintilla.h>

using Sci = QsciScintillaBase;

namespace {

bool continuesBoldWord(int ch)
{
    return (ch >= 'A' && ch <= 'Z') || ch == '_';
}

}  // namespace

void CloserIndent::charAdded(int ch)
{
    const long caret = m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    if (caret != m_editor.SendScintilla(Sci::SCI_GETANCHOR))
        return;
    const int line = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
    // The matcher reads the states of the lines above; the view may not
    // have styled them yet.
    m_editor.SendScintilla(Sci::SCI_COLOURISE, m_editor.SendScintilla(Sci::SCI_GETLENGTH),
                           m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
    const ScintillaSourceLines lines(&m_editor);
    const std::optional<qsizetype> opener = a68::openerOfLeadingCloser(lines, caret);
    if (!opener) {
        if (line == m_movedLine && continuesBoldWord(ch))
            m_editor.SendScintilla(Sci::SCI_SETLINEINDENTATION, line, m_typedIndent);
        m_movedLine = -1;
        return;
    }
    const int openerLine = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, long(*opener)));
    const int indent = int(m_editor.SendScintilla(Sci::SCI_GETLINEINDENTATION, openerLine));
    const int typed = int(m_editor.SendScintilla(Sci::SCI_GETLINEINDENTATION, line));
    if (indent == typed)
        return;
    m_editor.SendScintilla(Sci::SCI_SETLINEINDENTATION, line, indent);
    m_movedLine = line;
    m_typedIndent = typed;
}
