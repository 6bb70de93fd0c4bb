/*
 * Drives code folding through Scintilla messages, working from the fold levels kept on each line.
 * The two commands over the whole text have it styled first and then act on every region, while
 * the two at the caret look up a single header line and do nothing when there is none. No state is
 * kept here; what is folded is known to the editor alone.
 */
#include "editor/folding.h"

#include <Qsci/qsciscintilla.h>

namespace {

using Sci = QsciScintillaBase;

// Regions beyond the view have no fold levels until they are styled; a
// command over the whole text styles it first.
void styleAll(QsciScintilla& editor)
{
    editor.SendScintilla(Sci::SCI_COLOURISE, 0L, -1L);
}

// The region holding the caret's line: its header line, or -1.
long headerAtCaret(QsciScintilla& editor)
{
    // A caret on a header line means the region that line opens, not the one around it.
    const long line = editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    if (editor.SendScintilla(Sci::SCI_GETFOLDLEVEL, line) & Sci::SC_FOLDLEVELHEADERFLAG)
        return line;
    return editor.SendScintilla(Sci::SCI_GETFOLDPARENT, line);
}

}  // namespace

void foldToLevel(QsciScintilla& editor, int level)
{
    styleAll(editor);
    const long lines = editor.SendScintilla(Sci::SCI_GETLINECOUNT);
    for (long line = 0; line < lines; ++line) {
        const long foldLevel = editor.SendScintilla(Sci::SCI_GETFOLDLEVEL, line);
        if (!(foldLevel & Sci::SC_FOLDLEVELHEADERFLAG))
            continue;
        // The mask strips the header flag and the upper bits, leaving the level number. A header
        // at SC_FOLDLEVELBASE has depth 1, so with level 2 it is expanded, while headers at depth
        // 2 and deeper are contracted.
        const long depth = (foldLevel & Sci::SC_FOLDLEVELNUMBERMASK) - Sci::SC_FOLDLEVELBASE + 1;
        editor.SendScintilla(Sci::SCI_FOLDLINE, line,
                             depth >= level ? Sci::SC_FOLDACTION_CONTRACT : Sci::SC_FOLDACTION_EXPAND);
    }
}

void unfoldAll(QsciScintilla& editor)
{
    styleAll(editor);
    editor.SendScintilla(Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_EXPAND);
}

void toggleFoldAtCaret(QsciScintilla& editor)
{
    const long header = headerAtCaret(editor);
    if (header >= 0)
        editor.SendScintilla(Sci::SCI_FOLDLINE, header, Sci::SC_FOLDACTION_TOGGLE);
}

void unfoldAtCaret(QsciScintilla& editor)
{
    const long header = headerAtCaret(editor);
    if (header >= 0)
        editor.SendScintilla(Sci::SCI_FOLDLINE, header, Sci::SC_FOLDACTION_EXPAND);
}
