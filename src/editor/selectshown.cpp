#include "editor/selectshown.h"

#include <Qsci/qsciscintillabase.h>

using Sci = QsciScintillaBase;

void selectShown(QsciScintillaBase& editor, long caret, long anchor)
{
    const long first = editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, qMin(caret, anchor));
    const long last = editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, qMax(caret, anchor));
    for (long line = first; line <= last; ++line)
        if (!editor.SendScintilla(Sci::SCI_GETLINEVISIBLE, line))
            editor.SendScintilla(Sci::SCI_ENSUREVISIBLE, line);
    editor.SendScintilla(Sci::SCI_SETSEL, anchor, caret);
    editor.SendScintilla(Sci::SCI_SCROLLRANGE, anchor, caret);
    // Scintilla keeps the column Up and Down aim for from the last
    // horizontal move; without this they would aim for the one before the jump.
    editor.SendScintilla(Sci::SCI_CHOOSECARETX);
}
