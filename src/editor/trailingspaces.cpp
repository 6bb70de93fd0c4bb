/*
 * Removes the spaces and tabs at the end of an edited line once the caret moves to another one,
 * through Scintilla messages.
 */
#include "editor/trailingspaces.h"

#include <Qsci/qsciscintilla.h>

void TrailingSpaces::caretOn(int line)
{
    if (line == m_caretLine)
        return;
    const int left = m_editedLine;
    m_caretLine = line;
    if (left >= 0 && left != line) {
        m_editedLine = -1;
        trim(left);
    }
}

void TrailingSpaces::trim(int line)
{
    if (line >= m_editor.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT))
        return;
    const long start = m_editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
    const long end = m_editor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
    long cut = end;
    // Scans back no further than the line start: for a line from 10 to 15 that ends in three
    // blanks, cut stops at 12 and three bytes go.
    while (cut > start) {
        const char c = char(m_editor.SendScintilla(QsciScintillaBase::SCI_GETCHARAT, cut - 1));
        if (c != ' ' && c != '\t')
            break;
        --cut;
    }
    if (cut < end) {
        m_trimming = true;
        m_editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, cut, end - cut);
        m_trimming = false;
    }
}
