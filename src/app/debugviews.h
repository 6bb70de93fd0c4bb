// The debugger's views beside the output pane: the Call Stack (the frames
// from the innermost out; choosing one shows its names and takes the caret
// to where it is written) and the Variables (a tree of each frame's names,
// modes and values, rows and structures opened into their elements and
// fields, long rows in pages, a value changed since the last stop marked).
#pragma once

#include "text/monitorlisting.h"

#include <QHash>
#include <QWidget>

class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

class DebugViews : public QWidget {
    Q_OBJECT

public:
    // Elements of a row shown under one item; more go in pages.
    static constexpr int PageSize = 100;
    // What a changed value's row says to a screen reader.
    static constexpr char ChangedDescription[] = "changed since the last stop";

    explicit DebugViews(QWidget* parent = nullptr);

    // The frames of a new stop; values that differ from the last stop's
    // are marked.
    void showFrames(const QList<MonitorFrame>& frames);
    // A new session: nothing to compare with.
    void clear();

    QListWidget& callStack() const { return *m_stack; }
    QTreeWidget& variables() const { return *m_variables; }

signals:
    // A frame was chosen in the call stack: where it is written, its line
    // (1-based) and the byte in that line.
    void frameChosen(int line, int byteOffset);

private:
    void addValue(QTreeWidgetItem* parent, const MonitorValue& value, const QString& path);
    void addChildren(QTreeWidgetItem* item, const MonitorValue& value, const QString& path);
    void chooseFrame(int row);
    void showFrameValues(int row);

    QListWidget* m_stack;
    QTreeWidget* m_variables;
    QList<MonitorFrame> m_shown;  // the frames in the views, in their order
    QHash<QString, QString> m_before;  // the last stop's values by path
    QHash<QString, QString> m_now;
};
