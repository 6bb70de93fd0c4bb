// A text streamed from a file into a document of its own, shown in the
// editor only once it is whole. Until then the editor keeps its document as
// it was (text, undo, marks, modified flag), so a load that is cancelled or
// fails leaves nothing to undo. The new document lives in a hidden Scintilla
// meanwhile and is handed to the editor by pointer: no copy, and the old
// document is freed at the switch.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <memory>

class Progress;
class QsciScintillaBase;
class SourceEditor;

class DocumentLoader {
public:
    explicit DocumentLoader(SourceEditor& editor);
    // Gives the new document up unless finish() handed it over.
    ~DocumentLoader();
    DocumentLoader(const DocumentLoader&) = delete;
    DocumentLoader& operator=(const DocumentLoader&) = delete;

    // Makes room for about `expectedBytes` of text at once: growing the
    // buffer piece by piece would copy it, and for a while hold it twice.
    // Making and clearing that room is one long step for a large file, so it
    // runs beside the window (core/backgroundstep.h) while `progress` keeps it
    // painting. Throws WorkCancelled as soon as Cancel is pressed meanwhile
    // (the room, still being made, is given up once it is), std::bad_alloc
    // when there is no room.
    void reserve(qint64 expectedBytes, Progress* progress);
    void append(QByteArrayView piece);
    // Shows the new document in the editor in place of its old one, as
    // SourceEditor::adoptDocument says.
    void finish(bool hasLines);

private:
    SourceEditor& m_editor;
    std::unique_ptr<QsciScintillaBase> m_holder;
};
