// Ten bookmarks, 0 to 9: each a marker in the gutter's mark column that
// moves with its line, and the column the caret stood in when it was set.
#pragma once

#include <array>

class QFont;
class QsciScintilla;

class Bookmarks {
public:
    explicit Bookmarks(QsciScintilla& editor) : m_editor(editor) {}

    // Markers 0 to 9 show as their digit, drawn in `font` to fit the mark
    // column and a line of that font; again whenever the font changes.
    void defineMarkers(const QFont& font);
    // Sets bookmark n at the caret; setting it again on its own line takes it away.
    void set(int n);
    // Where bookmark n is: its line, at the column it was set in or the
    // line's end if shorter now; -1 when it is not set.
    long place(int n) const;
    // A new text has no bookmarks (the markers go with the editor's delete-all).
    void reset() { m_marks.fill(Mark()); }

private:
    struct Mark {
        int handle = -1;
        int column = 0;
    };
    QsciScintilla& m_editor;
    std::array<Mark, 10> m_marks;
};
