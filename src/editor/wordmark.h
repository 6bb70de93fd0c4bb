// Alt+M marks every occurrence of the word at the caret, or clears the marks.
#pragma once

#include <QByteArray>

class SourceEditor;

class WordMark {
public:
    explicit WordMark(SourceEditor& editor) : m_editor(editor) {}

    void defineIndicator();
    void toggle();
    void reset() { m_word.clear(); }

private:
    SourceEditor& m_editor;
    QByteArray m_word;  // the marked word, empty when none
};
