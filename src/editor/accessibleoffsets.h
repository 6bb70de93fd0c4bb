// Offsets as assistive tools count them, to and from the editor's byte
// positions: UTF-16 code units of the text as Qt decodes it, which is how
// Qt's bridges pass them on (a character beyond 16 bits counts two, a byte
// that is no UTF-8 one).
//
// They come from Scintilla's own index of each line's UTF-16 start, which
// Scintilla keeps up to date edit by edit while it exists, so that an offset
// costs the same at the end of a large text as at its start. Each function
// makes the index on first use; only an assistive tool's questions and the
// events sent while one is active use them, so without one an edit costs
// nothing here.
#pragma once

#include <QString>
#include <QtGlobal>

class QsciScintillaBase;

namespace accessibleoffsets {

int offsetOf(QsciScintillaBase& editor, qsizetype position);
qsizetype positionOf(QsciScintillaBase& editor, int offset);
int characterCount(QsciScintillaBase& editor);
// The text between two byte positions, as a tool reads it.
QString textBetween(QsciScintillaBase& editor, qsizetype start, qsizetype end);
// Gives the index up; the next use makes it again.
void releaseIndex(QsciScintillaBase& editor);

}  // namespace accessibleoffsets
