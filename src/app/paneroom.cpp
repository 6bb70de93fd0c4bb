#include "app/paneroom.h"

#include "core/preferences.h"

#include <QSplitter>

PaneRoom::PaneRoom(QSplitter& rows, QSplitter& columns, Preferences& preferences, std::function<void()> kept,
                   QObject* parent)
    : QObject(parent), m_rows(rows), m_columns(columns), m_preferences(preferences), m_kept(std::move(kept))
{
    // Only the user moves a bar: the sizes set here are not kept.
    connect(&m_rows, &QSplitter::splitterMoved, this, &PaneRoom::rowsMoved);
    connect(&m_columns, &QSplitter::splitterMoved, this, &PaneRoom::columnsMoved);
}

bool PaneRoom::viewsShowing() const
{
    return m_columns.count() > 2 && m_columns.widget(2)->isVisibleTo(&m_columns);
}

// Never smaller than the user has made it meanwhile; never so large that
// the editor goes.
void PaneRoom::grow(int remembered, int needed)
{
    const QList<int> sizes = m_rows.sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int wanted = remembered > 0 ? remembered : needed;
    const int lower = qMax(sizes.value(1), qMin(wanted, total - EditorMinHeight));
    if (lower != sizes.value(1))
        m_rows.setSizes({total - lower, lower});
}

// The splitter shows the handle of a widget just shown only once it lays
// itself out again; until then its sizes do not count the handle, and
// sizes set meanwhile would be scaled.
void PaneRoom::paneShown(int height)
{
    m_columns.refresh();
    grow(m_preferences.outputPaneHeight, height);
    const int total = m_columns.width() - m_columns.handleWidth();
    const int kept = m_preferences.outputPaneWidth;
    const int pane = kept > 0 ? qMin(kept, total - ListMinWidth) : total / 2;
    m_columns.setSizes({total - pane, pane});
}

// The views take the width they need (or what the user gave them), the
// pane what it was given or the larger part of the rest, which the program
// debugged writes to, the list what is left, at least its least.
void PaneRoom::viewsShown(int height, int width)
{
    m_columns.refresh();
    grow(m_preferences.debugViewsHeight, height);
    const int total = m_columns.width() - 2 * m_columns.handleWidth();
    const int keptViews = m_preferences.debugViewsWidth;
    const int views = qMin(keptViews > 0 ? keptViews : qMax(width, total * 2 / 5), total - 2 * ListMinWidth);
    const int rest = total - views;
    const int keptPane = m_preferences.outputPaneWidth;
    const int pane = qMin(keptPane > 0 ? keptPane : rest * 3 / 5, rest - ListMinWidth);
    m_columns.setSizes({rest - pane, pane, views});
}

void PaneRoom::rowsMoved()
{
    if (m_columns.count() < 2 || !m_columns.widget(1)->isVisibleTo(&m_columns))
        return;  // the start-up split, the window's own
    int& kept = viewsShowing() ? m_preferences.debugViewsHeight : m_preferences.outputPaneHeight;
    kept = m_rows.sizes().value(1);
    m_kept();
}

void PaneRoom::columnsMoved()
{
    const QList<int> sizes = m_columns.sizes();
    m_preferences.outputPaneWidth = sizes.value(1);
    if (viewsShowing())
        m_preferences.debugViewsWidth = sizes.value(2);
    m_kept();
}
