// Folding, with the Algol 68 highlighter on (the Java one defines no
// regions, so these do nothing then): Alt+Shift+1 ... 9 fold every region
// from that depth down (the outermost regions are depth 1) and unfold the
// ones above it; Alt+Shift+0 unfolds everything; Alt+Shift+Insert folds or
// unfolds the region at the caret, Alt+Shift++ unfolds it.
#pragma once

class QsciScintilla;

void foldToLevel(QsciScintilla& editor, int level);
void unfoldAll(QsciScintilla& editor);
void toggleFoldAtCaret(QsciScintilla& editor);
void unfoldAtCaret(QsciScintilla& editor);
