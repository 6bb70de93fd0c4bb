/*
 * Sets Scintilla's selection mode and stretches a rectangular selection to a target position. The
 * view commands find a line and go through columnSelectToLine(), which keeps the caret's column;
 * the text commands hand their position straight to columnSelectTo(). The selection lives in the
 * editor alone, so a repeated command moves the caret's corner and keeps the anchor.
 */
#include "editor/columnselection.h"

#include <Qsci/qsciscintilla.h>

namespace {

using Sci = QsciScintillaBase;

void columnSelectTo(QsciScintilla& editor, long pos)
{
    // With no rectangle yet, the caret becomes the anchor, not the anchor of a stream selection.
    const long anchor = editor.SendScintilla(Sci::SCI_SELECTIONISRECTANGLE)
        ? editor.SendScintilla(Sci::SCI_GETRECTANGULARSELECTIONANCHOR)
        : editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    editor.SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, anchor);
    editor.SendScintilla(Sci::SCI_SETRECTANGULARSELECTIONCARET, pos);
    editor.SendScintilla(Sci::SCI_SCROLLCARET);
}

// The caret's column on another line.
void columnSelectToLine(QsciScintilla& editor, long line)
{
    // Columns count tabs at their width; on a line too short for the column, the position found is
    // the line's end.
    const long column = editor.SendScintilla(Sci::SCI_GETCOLUMN, editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    columnSelectTo(editor, editor.SendScintilla(Sci::SCI_FINDCOLUMN, line, column));
}

}  // namespace

void setSelectionMode(QsciScintilla& editor, SelectionMode mode)
{
    switch (mode) {
    case SelectionMode::Stream: editor.SendScintilla(Sci::SCI_SETSELECTIONMODE, Sci::SC_SEL_STREAM); break;
    case SelectionMode::Column: editor.SendScintilla(Sci::SCI_SETSELECTIONMODE, Sci::SC_SEL_RECTANGLE); break;
    case SelectionMode::Lines: editor.SendScintilla(Sci::SCI_SETSELECTIONMODE, Sci::SC_SEL_LINES); break;
    }
}

void columnSelectToViewTop(QsciScintilla& editor)
{
    // Folding and wrapping make display lines differ from document lines.
    columnSelectToLine(editor, editor.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE,
                                                    editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE)));
}

void columnSelectToViewBottom(QsciScintilla& editor)
{
    const long last = editor.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE) + editor.SendScintilla(Sci::SCI_LINESONSCREEN) - 1;
    columnSelectToLine(editor, qMin(editor.SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, last),
                                    editor.SendScintilla(Sci::SCI_GETLINECOUNT) - 1));
}

void columnSelectToTextStart(QsciScintilla& editor)
{
    columnSelectTo(editor, 0);
}

void columnSelectToTextEnd(QsciScintilla& editor)
{
    columnSelectTo(editor, editor.SendScintilla(Sci::SCI_GETLENGTH));
}
