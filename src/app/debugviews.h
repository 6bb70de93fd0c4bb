// The debugger's views beside the output pane: the Call Stack (every call
// from the innermost out; choosing one shows its names and takes the caret
// to where it stands) and the Variables (the chosen call's names, modes
// and values, rows and structures opened into their elements and fields,
// long rows in pages, a value changed since the last stop marked), on the
// item models of toolchain/. What the user opened stays open across stops.
#pragma once

#include "toolchain/callstackmodel.h"
#include "toolchain/variablesmodel.h"

#include <QSet>
#include <QWidget>

class QListView;
class QTreeView;

class DebugViews : public QWidget {
    Q_OBJECT

public:
    explicit DebugViews(QWidget* parent = nullptr);

    // The calls of a new stop, the innermost shown.
    void showCalls(const MonitorCalls& calls);
    // Nothing shown, nothing to compare with, nothing held open.
    void clear();

    QListView& callStack() const { return *m_stack; }
    QTreeView& variables() const { return *m_variables; }
    CallStackModel& callStackModel() { return m_callModel; }
    VariablesModel& variablesModel() { return m_variableModel; }

signals:
    // A call was chosen in the call stack: where it stands, its line
    // (1-based) and the byte in that line.
    void frameChosen(int line, int byteOffset);

private:
    void chooseCall(int row);
    void reopen();

    CallStackModel m_callModel;
    VariablesModel m_variableModel;
    QListView* m_stack;
    QTreeView* m_variables;
    QSet<QString> m_open;  // paths the user opened
    bool m_reopening = false;
};
