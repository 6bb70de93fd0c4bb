// Line commands Scintilla has no key command for: a line break after the
// caret, block indent and unindent, and the insert/overtype toggle.
#pragma once

class QsciScintilla;

// Breaks the line after the caret; the caret stays where it is.
void openLine(QsciScintilla& editor);
// Shifts the lines of the selection by `columns` (negative: to the left),
// as one undoable edit; caret and anchor move with their text.
void shiftSelectedLines(QsciScintilla& editor, int columns);
// Insert and overtype; the caret is a line or a block.
void toggleOvertype(QsciScintilla& editor);
