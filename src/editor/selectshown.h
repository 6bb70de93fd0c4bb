// Moves the selection to a place and shows it: the folded regions over it
// open, and the view scrolls to it. Scintilla puts the caret into a folded
// region without opening it, so what a search found, a replacement changed
// or an assistive tool put the caret on would otherwise stay unseen.
#pragma once

class QsciScintillaBase;

// Byte positions; the caret stands at `caret`, the selection reaches to `anchor`.
void selectShown(QsciScintillaBase& editor, long caret, long anchor);
