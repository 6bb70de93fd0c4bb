// The diagnostics' marks in the editor: a sign in the gutter's mark column
// on each line with one, drawn at the column's left edge so that a
// bookmark's digit on the same line stays visible; a squiggle under the
// token a68g points at; and the messages in a tooltip when the mouse rests
// on either. Both move with the text as it is edited.
#pragma once

#include "text/a68gdiagnostics.h"

#include <QList>
#include <QObject>
#include <QString>
#include <vector>

class SourceEditor;

class DiagnosticMarks : public QObject {
    Q_OBJECT

public:
    // One marker and one indicator per severity with a place (an error, a
    // warning, a runtime error), after the bookmarks' markers 0 to 9 and the
    // word mark's indicator 8.
    static constexpr int FirstMarker = 11;
    static constexpr int FirstIndicator = 9;
    static constexpr int Kinds = 3;
    static constexpr int MarkerMask = ((1 << Kinds) - 1) << FirstMarker;
    static constexpr int DwellMs = 500;

    explicit DiagnosticMarks(SourceEditor& editor);

    // Marks the place `byteOffset` bytes into `line` (0-based) of the text
    // as it is now, clamped to the line. Returns the mark's id.
    int add(int line, int byteOffset, A68gSeverity severity, const QString& message);
    // Takes every mark away.
    void clear();

    // The line (0-based) a mark is on now, or -1 once the text was replaced
    // (New, Open, a load take the markers with them).
    int line(int id) const;
    // Whether a line carries a diagnostic's sign.
    bool lineHasMark(int line) const;
    // The squiggle's bytes at a position of the text: the mark's ids, or none.
    QList<int> marksAt(int position) const;
    // What the tooltip says over a position of the text, and over a line's
    // sign in the gutter: the messages, one a line; empty for none.
    QString messagesAt(int position) const;
    QString messagesOnLine(int line) const;
    // Shows messagesAt(position) in a tooltip just below that place, for
    // one who went there with the keyboard; nothing when there are none.
    void showMessagesAt(int position);

private:
    struct Mark {
        int handle = -1;
        A68gSeverity severity = A68gSeverity::Error;
        QString message;
        // Where the squiggle went, in the text as it was then: marks with
        // the same one share it and its tooltip.
        int firstLine = 0;
        int start = 0;
    };

    void defineLook();
    void dwellStart(int position, int x, int y);
    int tokenEnd(int start) const;
    QString messagesOf(const QList<int>& ids) const;

    SourceEditor& m_editor;
    std::vector<Mark> m_marks;
};
