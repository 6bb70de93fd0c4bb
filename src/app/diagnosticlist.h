// The list under the editor (errorListBox) as the view of the diagnostic
// model: a row per diagnostic or note with its sign; a click or an arrow
// key on a row shows its spot, Enter or a double click takes the caret
// there to type; the next and previous diagnostic commands; and a last
// row while a check runs long.
#pragma once

#include "editor/diagnosticmodel.h"

#include <QObject>
#include <QPoint>

// The last row while a check runs long.
inline constexpr char CheckRunningText[] = "Checking the program...";

class QListWidget;
class QListWidgetItem;
class SourceEditor;

class DiagnosticList : public QObject {
    Q_OBJECT

public:
    DiagnosticList(QListWidget& list, DiagnosticModel& model, SourceEditor& editor, QObject* parent = nullptr);
    ~DiagnosticList() override;

    // A last row that says a check is running, while `running`; apart from
    // the model's rows, which it neither replaces nor counts among.
    void setCheckRunning(bool running);

    // The caret to the diagnostic after (before) the caret, round the end
    // of the text; its row becomes the current one.
    void nextDiagnostic();
    void previousDiagnostic();
    // Where the focus goes when the caret goes to a row's place.
    enum class Focus { StayInList, ToEditor };
    // The caret to a row's place, in view; the focus as asked. Nothing for
    // a row without a place in the text.
    void goToRow(int row, Focus focus = Focus::ToEditor);
    // The caret to the spot a row's hint names, as goToRow goes to a68g's.
    void goToSpot(int row, Focus focus = Focus::ToEditor);
    // Applies a row's fix (one undo step) and says so with fixApplied.
    // The row that Apply Fix acts on: the list's current row when the list
    // has the focus and that row has a fix, else the one at the caret; -1.
    int fixRow() const;
    bool applyFix(int row);

signals:
    // The rows were replaced, added to or taken away.
    void changed();
    // A fix was applied to the text: the check is due again.
    void fixApplied();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(DiagnosticModel::Direction direction);
    // Where on a row the caret goes: a68g's place, or the hint's spot.
    enum class Stop { Place, Spot };
    void goTo(int row, Stop stop, Focus focus);
    // A row's own menu: its place, its spot, its fix.
    void showContextMenu(int row, const QPoint& globalAt);
    bool onHintLine(QListWidgetItem* item) const;
    int rowOf(QListWidgetItem* item) const;
    void showRows(int first, int last);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void removeAllRows();

    QListWidget& m_list;
    DiagnosticModel& m_model;
    SourceEditor& m_editor;
    int m_current = -1;  // the row the last step or click went to
    Stop m_stop = Stop::Place;  // where on m_current the last step or click went
    QPoint m_pressed;       // where the last mouse press on the list was, in the viewport
    bool m_keyInList = false;  // the list is handling a key press
    QListWidgetItem* m_running = nullptr;  // the row that says a check runs, owned by the list
};
