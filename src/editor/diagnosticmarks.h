// The diagnostics' marks in the editor: a sign in the gutter's mark column
// on each line with one, drawn at the column's left edge so that a
// bookmark's digit on the same line stays visible; a squiggle under the
// token a68g points at; and the messages in a tooltip when the mouse rests
// on either. Both move with the text as it is edited. The editor owns them,
// as it owns its other features; the list's model adds and takes them.
#pragma once

#include "text/a68gdiagnostics.h"

#include <QList>
#include <QObject>
#include <QString>
#include <map>

class SourceEditor;

class DiagnosticMarks : public QObject {
    Q_OBJECT

public:
    static constexpr int DwellMs = 500;

    explicit DiagnosticMarks(SourceEditor& editor);

    // Marks the place `byteOffset` bytes into `line` (0-based) of the text
    // as it is now, clamped to the line. Returns the mark's id, which no
    // other mark is given while the editor lives.
    int add(int line, int byteOffset, A68gSeverity severity, const QString& message);
    // Takes these marks away; a squiggle another mark shares stays.
    void remove(const QList<int>& ids);
    // Takes every mark away.
    void clear();
    // A new text: its marks went with the old one.
    void reset();

    // The line (0-based) a mark is on now, or -1 for a mark taken away or
    // whose text was replaced (New, Open, a load take the markers with them).
    int line(int id) const;
    // Whether a line carries a diagnostic's sign.
    bool lineHasMark(int line) const;
    // The squiggle's bytes at a position of the text: the mark's ids, or none.
    QList<int> marksAt(int position) const;
    // What the tooltip says over a position of the text, and over a line's
    // sign in the gutter: the messages, one a line; empty for none.
    QString messagesAt(int position) const;
    QString messagesOnLine(int line) const;
    // What the editor's tooltip says for the mouse resting at (x, y), over
    // `position`: the squiggle's messages there, or the line's in the gutter.
    QString hoverText(int position, int x, int y) const;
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
    void clearSquiggles(const QList<int>& ids);
    int tokenEnd(int start) const;
    QString messagesOf(const QList<int>& ids) const;

    SourceEditor& m_editor;
    std::map<int, Mark> m_marks;  // by id, in the order they came
    int m_nextId = 0;
    bool m_lookDefined = false;
};
