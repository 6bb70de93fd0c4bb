// The debugger's marks in the editor: a breakpoint as a red dot in the
// gutter's mark column (hollow where a68g cannot stop, with its reason on
// hover), set and cleared by a click in that column or a command, each
// following its line through edits; and the line the program stopped at,
// with an arrow and a colour of its own, grey once the text no longer
// matches the program that runs. The editor owns them, as it owns its
// other features.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <map>

class SourceEditor;

class Breakpoints : public QObject {
    Q_OBJECT

public:
    explicit Breakpoints(SourceEditor& editor);

    // Sets a breakpoint on `line` (0-based), or takes the one there away.
    void toggle(int line);
    bool isSet(int line) const;
    // The lines with breakpoints, 1-based and in order, where they are now.
    QList<int> lines() const;
    void setLines(const QList<int>& oneBased);
    void clear();
    // Lines (1-based, as set) where the program cannot stop, and why;
    // those breakpoints show hollow.
    void setRefused(const QHash<int, QString>& refused);
    QString refusedReason(int line) const;

    // The stopped line (0-based), or -1 for none; `stale` greys it.
    void showStop(int line, bool stale = false);
    void setStale(bool stale);
    int stopLine() const;
    // Over a hollow breakpoint in the mark column, at (x, y), why a68g
    // cannot stop there; empty elsewhere.
    QString hoverText(int x, int y) const;
    // A new text: its marks went with the old one.
    void reset();

signals:
    // A breakpoint was set or taken away, by a click or a command.
    void changed();

private:
    void defineLook();

    SourceEditor& m_editor;
    // Marker handles of the breakpoints, each with its state.
    struct Mark {
        bool hollow = false;
        QString reason;
    };
    std::map<int, Mark> m_marks;  // by handle
    int m_stopArrow = -1;         // handles of the stop's markers
    bool m_stale = false;
    bool m_lookDefined = false;
};
