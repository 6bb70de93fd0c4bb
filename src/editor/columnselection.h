// Selection modes, and column selection to where Scintilla has no command
// for: the view's top and bottom lines and the text's ends.
#pragma once

class QsciScintilla;

enum class SelectionMode { Stream, Column, Lines };

void setSelectionMode(QsciScintilla& editor, SelectionMode mode);

// Each extends a column selection (or starts one at the caret).
void columnSelectToViewTop(QsciScintilla& editor);
void columnSelectToViewBottom(QsciScintilla& editor);
void columnSelectToTextStart(QsciScintilla& editor);
void columnSelectToTextEnd(QsciScintilla& editor);
