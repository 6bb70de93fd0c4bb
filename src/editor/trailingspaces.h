// Spaces typed at the end of a line go when the caret leaves the line.
#pragma once

class QsciScintilla;

class TrailingSpaces {
public:
    explicit TrailingSpaces(QsciScintilla& editor) : m_editor(editor) {}

    // A user's edit on `line` (not one of the trims themselves).
    void userEdited(int line)
    {
        if (!m_trimming)
            m_editedLine = line;
    }
    // The caret now stands on `line`: trims the edited line it left.
    void caretOn(int line);
    void reset()
    {
        m_editedLine = -1;
        m_caretLine = 0;
    }

private:
    void trim(int line);

    QsciScintilla& m_editor;
    int m_editedLine = -1;  // the line whose trailing spaces await trimming
    int m_caretLine = 0;
    bool m_trimming = false;
};
