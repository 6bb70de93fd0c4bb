// The change bars: a marker in the gutter's change column beside every line
// an edit has touched since the text was last replaced whole.
#pragma once

class QsciScintilla;

class ChangeBars {
public:
    explicit ChangeBars(QsciScintilla& editor);

    // Defines the marker's look; the change column shows only this marker.
    void defineMarker();
    // Scintilla's "before insert" or "before delete" notification: the
    // line where it happens changes now; an insertion's further lines are
    // marked once its text is in.
    void beforeChange(long position, long length, bool insertion);
    // Puts the bars of the last insertion in place.
    void flush();
    bool lineHas(int line) const;
    // A new text: no bars, nothing pending (the markers themselves go with
    // the editor's delete-all).
    void reset() { m_pendingStart = m_pendingEnd = -1; }

private:
    void mark(int firstLine, int lastLine);

    QsciScintilla& m_editor;
    // The byte range of the last insertion, whose lines get their bars
    // once the text is in.
    long m_pendingStart = -1;
    long m_pendingEnd = -1;
};
