// Brackets and quotes: the one at the caret (or just before it) and its
// partner are drawn bold, and Ctrl+Shift+B jumps to the partner.
#pragma once

class QsciScintilla;

// Sets the look of a marked bracket, in the editor's font; bold unless the
// editor holds its bold face back (lexers/stylefaces.h).
void styleBracketMarks(QsciScintilla& editor, const char* fontFamily, int points, bool bold);
// Marks the bracket or quote at the caret and its partner, or clears the mark.
void markBrackets(QsciScintilla& editor);
// Where the partner of the bracket at (or just before) the caret is, or -1.
long matchingBracket(QsciScintilla& editor);
