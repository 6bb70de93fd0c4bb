// Ten bookmarks, 0 to 9: each a marker in the gutter's mark column that
// moves with its line, and the column the caret stood in when it was set.
#pragma once

#include <QFont>
#include <array>

class QsciScintilla;

class Bookmarks {
public:
    explicit Bookmarks(QsciScintilla& editor) : m_editor(editor) {}

    // Markers 0 to 9 show as their digit, drawn in `font` to fit the mark
    // column and a line of that font; again whenever the font changes.
    // Drawing ten images is a good part of start-up, so they are drawn
    // only once a bookmark needs them.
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
    void drawMarkers();

    QsciScintilla& m_editor;
    std::array<Mark, 10> m_marks;
    QFont m_font;
    bool m_drawn = false;
};
