// The horizontal scroll range: as wide as the longest line there is (up to
// 1024 columns), so that deleting the line that made the view scroll
// sideways brings the starts of the lines back into view.
//
// The widths of all lines are counted once for a new text; after that each
// edit recounts the lines it touches: those before it from Scintilla's
// "before" notification, those after it once it is done (flush). A large
// text is counted in slices between the window's events, so that opening
// one never holds the window; an edit while the count goes on recounts
// only the counted lines it touches (the lines past the count are counted
// when it gets there, once typing pauses), and the range is set once the
// count is done.
#pragma once

#include "text/linewidths.h"

#include <QTimer>

class QsciScintilla;

class ScrollRange {
public:
    static constexpr int MaxColumns = 1024;
    static constexpr int TabWidth = 4;
    // What one slice of the first count reads: a few milliseconds' work.
    static constexpr long SliceBytes = 2 << 20;
    // After an edit during the first count, how long the count waits for
    // typing to pause.
    static constexpr int TypingPauseMs = 250;

    explicit ScrollRange(QsciScintilla& editor);

    // A new text: counts its lines and sets the range, at once for a text
    // of up to a slice, else once the slices are done.
    void reset();
    // The first count of the text is done.
    bool isCounted() const { return m_countedTo < 0; }
    // Scintilla's "before insert" or "before delete" notification.
    void beforeChange(long position, long length, bool insertion);
    // Counts the lines of the last edit and sets the range when it changed.
    void flush();
    // The width of a column changed (the font): sets the range again.
    void update();

private:
    int width(int line) const;
    void startCount();
    void countSlice();

    QsciScintilla& m_editor;
    LineWidths m_widths;
    // The lines the last edit left to count, once it is done: from
    // m_pendingFirst to the line holding m_pendingEnd.
    int m_pendingFirst = -1;
    long m_pendingEnd = 0;
    int m_columns = -1;  // the range set, in columns
    // How far the first count has come: the start of the first line not
    // counted; -1 once it is done.
    long m_countedTo = -1;
    QTimer m_slices;
};
