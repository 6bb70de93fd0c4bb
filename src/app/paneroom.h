// The room under the editor for the output pane and the debugger's views.
// The window starts with the split it always has; when the pane, or the
// views beside it, first show, the area under the editor grows to what
// they need to be read (a third of the window at least), and the list, the
// pane and the views share its width. The bars the user moves while they
// show are kept in the preferences, each layout's apart, for the next time.
#pragma once

#include <QObject>
#include <functional>

class QSplitter;
struct Preferences;

class PaneRoom : public QObject {
    Q_OBJECT

public:
    // The editor keeps at least this much of the window's height.
    static constexpr int EditorMinHeight = 120;
    // The list keeps at least this much of the width beside the panes.
    static constexpr int ListMinWidth = 120;

    // `rows` holds the editor over the area under it; `columns`, in that
    // area, the list, the pane and the views. `kept` writes the
    // preferences once a size in them has changed.
    PaneRoom(QSplitter& rows, QSplitter& columns, Preferences& preferences, std::function<void()> kept,
             QObject* parent = nullptr);

    // The pane shows for the first time in this window, beside the list;
    // `height` is what it needs under the editor.
    void paneShown(int height);
    // The views show beside the pane for the first time in this window;
    // they need `height` under the editor and `width` beside the pane.
    void viewsShown(int height, int width);

private:
    void grow(int remembered, int needed);
    void rowsMoved();
    void columnsMoved();
    bool viewsShowing() const;

    QSplitter& m_rows;
    QSplitter& m_columns;
    Preferences& m_preferences;
    std::function<void()> m_kept;
};
