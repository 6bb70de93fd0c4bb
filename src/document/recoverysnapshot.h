// The text a recovery copy keeps, taken from the editor on the window's
// thread and written on the writer's.
#pragma once

#include "document/recoverycopy.h"

#include <QByteArray>

class SourceEditor;

struct RecoverySnapshot {
    RecoveryHeader header;  // its size is the writer's to fill in
    QByteArray editorText;
    bool hasLines = false;
};

// The editor's text, copied without moving Scintilla's gap: the copy right
// after typing in the middle of a large text moves none of it, and the next
// keystroke there finds the gap where it was. Into `buffer` when it is large
// enough, else into fresh memory.
QByteArray copyEditorText(const SourceEditor& editor, QByteArray buffer = QByteArray());
