/*
 * Builds three editing commands from Scintilla messages: breaking the line while the caret stays
 * put, shifting the indentation of the selected lines, and switching between insert and overtype.
 * The two that edit text wrap their changes in an undo group, so one undo takes the whole command
 * back, and they set the caret only after the edits. The overtype switch asks the editor for its
 * mode instead of keeping its own.
 */
#include "editor/linecommands.h"

#include <Qsci/qsciscintilla.h>

using Sci = QsciScintillaBase;

void openLine(QsciScintilla& editor)
{
    const long caret = editor.SendScintilla(Sci::SCI_GETCURRENTPOS);
    editor.SendScintilla(Sci::SCI_BEGINUNDOACTION);
    editor.SendScintilla(Sci::SCI_NEWLINE);
    editor.SendScintilla(Sci::SCI_ENDUNDOACTION);
    // The new line leaves the caret behind the break. With nothing selected, the break went in at
    // the saved offset, so going there puts the caret in front of it.
    editor.SendScintilla(Sci::SCI_GOTOPOS, caret);
}

void shiftSelectedLines(QsciScintilla& editor, int columns)
{
    // Caret and anchor as line and byte offset, so they move with their text.
    struct Spot {
        long line, column;
    };
    const auto spotOf = [&editor](long pos) {
        const long line = editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, pos);
        return Spot{line, pos - editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line)};
    };
    Spot anchor = spotOf(editor.SendScintilla(Sci::SCI_GETANCHOR));
    Spot caret = spotOf(editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    const long first = qMin(anchor.line, caret.line);
    long last = qMax(anchor.line, caret.line);
    // Whichever of the two lies later in the text, as the caret may stand before the anchor.
    const Spot& end =
        anchor.line > caret.line || (anchor.line == caret.line && anchor.column > caret.column) ? anchor : caret;
    if (last > first && end.column == 0)
        --last;  // a selection ending at a line's start leaves that line alone
    editor.SendScintilla(Sci::SCI_BEGINUNDOACTION);
    for (long line = first; line <= last; ++line) {
        const long lengthBefore = editor.SendScintilla(Sci::SCI_LINELENGTH, line);
        const int indent = int(editor.SendScintilla(Sci::SCI_GETLINEINDENTATION, line));
        // Indentation is counted in columns and stops at 0: an indent of 2 shifted by -4 becomes
        // 0.
        editor.SendScintilla(Sci::SCI_SETLINEINDENTATION, line, qMax(0, indent + columns));
        // With tabs, the columns shifted and the bytes changed can differ, so the change in bytes
        // is measured on the line.
        const long delta = editor.SendScintilla(Sci::SCI_LINELENGTH, line) - lengthBefore;
        // An end inside removed indentation stops at the line's start: offset 1 with a change of
        // -4 becomes 0.
        for (Spot* spot : {&anchor, &caret})
            if (spot->line == line)
                spot->column = qMax(0L, spot->column + delta);
    }
    editor.SendScintilla(Sci::SCI_ENDUNDOACTION);
    // Line starts are asked for again because the edits moved them. The anchor is passed first and
    // the caret second, which keeps the selection's direction.
    editor.SendScintilla(Sci::SCI_SETSEL, editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, anchor.line) + anchor.column,
                         editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, caret.line) + caret.column);
}

void toggleOvertype(QsciScintilla& editor)
{
    const bool overtype = !editor.SendScintilla(Sci::SCI_GETOVERTYPE);
    editor.SendScintilla(Sci::SCI_SETOVERTYPE, overtype);
    // The caret's shape shows the mode: a block for overtype, a line for insert.
    editor.SendScintilla(Sci::SCI_SETCARETSTYLE, overtype ? Sci::CARETSTYLE_BLOCK : Sci::CARETSTYLE_LINE);
}
