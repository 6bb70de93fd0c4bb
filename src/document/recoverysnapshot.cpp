/*
 * Leaves the snapshot's copying to the editor.
 */
#include "document/recoverysnapshot.h"

#include "editor/sourceeditor.h"

QByteArray copyEditorText(const SourceEditor& editor, QByteArray text)
{
    // Moved, because writing to a shared QByteArray would reallocate it.
    return editor.copyBytes(std::move(text));
}
