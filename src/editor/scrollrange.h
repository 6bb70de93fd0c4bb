// The horizontal scroll range: as wide as the longest line there is (up to
// 1024 columns), so that deleting the line that made the view scroll
// sideways brings the starts of the lines back into view.
//
// The widths of all lines are counted once for a new text; after that each
// edit recounts the lines it touches: those before it from Scintilla's
// "before" notification, those after it once it is done (flush).
#pragma once

#include "text/linewidths.h"

class QsciScintilla;

class ScrollRange {
public:
    static constexpr int MaxColumns = 1024;
    static constexpr int TabWidth = 4;

    explicit ScrollRange(QsciScintilla& editor);

    // A new text: counts all its lines and sets the range.
    void reset();
    // Scintilla's "before insert" or "before delete" notification.
    void beforeChange(long position, long length, bool insertion);
    // Counts the lines of the last edit and sets the range when it changed.
    void flush();
    // The width of a column changed (the font): sets the range again.
    void update();

private:
    int width(int line) const;

    QsciScintilla& m_editor;
    LineWidths m_widths;
    // The lines the last edit left to count, once it is done: from
    // m_pendingFirst to the line holding m_pendingEnd.
    int m_pendingFirst = -1;
    long m_pendingEnd = 0;
    int m_columns = -1;  // the range set, in columns
};
