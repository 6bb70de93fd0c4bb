#include "document/recoverysnapshot.h"

#include "editor/sourceeditor.h"

#include <cstring>

namespace {

const char* range(const SourceEditor& editor, qsizetype start, qsizetype length)
{
    return reinterpret_cast<const char*>(
        editor.direct(QsciScintillaBase::SCI_GETRANGEPOINTER, uintptr_t(start), intptr_t(length)));
}

}  // namespace

QByteArray copyEditorText(const SourceEditor& editor, QByteArray text)
{
    const qsizetype length = editor.byteLength();
    const qsizetype gap = qBound<qsizetype>(0, qsizetype(editor.direct(QsciScintillaBase::SCI_GETGAPPOSITION)), length);
    text.resize(length);  // no new memory when the buffer has the room
    // Neither range spans the gap, so Scintilla hands both out as they lie.
    if (gap > 0)
        std::memcpy(text.data(), range(editor, 0, gap), size_t(gap));
    if (length > gap)
        std::memcpy(text.data() + gap, range(editor, gap, length - gap), size_t(length - gap));
    return text;
}
