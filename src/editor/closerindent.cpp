#include "editor/closerindent.h"

#include "editor/lexers/scintillasourcelines.h"
#include "text/a68leadingcloser.h"

#include <Qsci/qsciscintilla.h>

using Sci = QsciScintillaBase;

namespace {

// 'ESAC' and 'OUSE', the longest closers.
constexpr long MaxCloserBytes = 6;

bool continuesBoldWord(int ch)
{
    return (ch >= 'A' && ch <= 'Z') || ch == '_';
}

}  // namespace

void CloserIndent::charAdded(int ch)
{
    // Only a capital, an apostrophe or a closing bracket completes a closer
    // or grows one into a longer word; anything else ends the word.
    const bool closing = ch == ')' || ch == ']' || ch == '}' || ch == '\'';
    if (!closing && !continuesBoldWord(ch)) {
        m_movedLine = -1;
        return;
    }
    const long caret = m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    if (caret != m_editor.SendScintilla(Sci::SCI_GETANCHOR))
        return;
    const int line = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
    // The matcher reads the states of the lines above, which the view may
    // not have styled yet (it styles a large text bit by bit): style them,
    // but only for what may be a closer, a short first word on its line.
    const long indentEnd = m_editor.SendScintilla(Sci::SCI_GETLINEINDENTPOSITION, line);
    if (caret - indentEnd <= MaxCloserBytes && indentEnd < caret)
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
