#include "editor/closerindent.h"

#include "editor/sourceeditor.h"
#include "text/analysedtext.h"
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
    // Only what may be a closer, a short first word on its line, is paired.
    const long indentEnd = m_editor.SendScintilla(Sci::SCI_GETLINEINDENTPOSITION, line);
    const std::optional<qsizetype> opener = caret - indentEnd <= MaxCloserBytes && indentEnd < caret
                                                ? a68::openerOfLeadingCloser(m_editor.analysis(), caret)
                                                : std::nullopt;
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
