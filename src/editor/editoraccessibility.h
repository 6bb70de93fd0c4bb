// The events of the editor's accessible text (text inserted and removed,
// caret moved, selection changed), sent only while an assistive tool is
// active; owned by the editor, which reports its edits and view updates
// here. An edit is reported to the tool once it is done: Scintilla tells of
// it before (the only notice the editor takes, see sourceeditor.cpp), so
// the event waits for the next notice or the next turn of the event loop.
#pragma once

#include <QString>
#include <QtGlobal>

class SourceEditor;

class EditorAccessibility {
public:
    explicit EditorAccessibility(SourceEditor& editor);
    ~EditorAccessibility();
    EditorAccessibility(const EditorAccessibility&) = delete;
    EditorAccessibility& operator=(const EditorAccessibility&) = delete;

    void beforeInsert(qsizetype position, qsizetype length);
    void beforeDelete(qsizetype position, qsizetype length);
    // The whole text was replaced (a load): the tool reads it anew.
    void replacedText();
    // The view was updated: the edit waiting, then the caret and the
    // selection if they moved.
    void viewUpdated();

private:
    class Observer;
    enum class Change { None, Insert, Remove, Replace };

    void queueFlush();
    void flush();
    void activeChanged(bool active);

    SourceEditor& m_editor;
    Change m_change = Change::None;
    int m_offset = 0;
    qsizetype m_position = 0;
    qsizetype m_length = 0;
    QString m_removed;
    bool m_flushQueued = false;
    int m_caret = -1;
    int m_selectionStart = -1;
    int m_selectionEnd = -1;
    Observer* m_observer;
};
