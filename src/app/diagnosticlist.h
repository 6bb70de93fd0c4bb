// The list under the editor (errorListBox) as the place where a68g's
// diagnostics are shown: one row per diagnostic with its line, column,
// severity and message and a sign per severity, or one note; a click or an
// arrow key on a row shows its spot, Enter or a double click takes the
// caret there to type; the next and previous diagnostic
// commands; and the marks in the editor that go with the rows. A row's
// line follows its mark through later edits.
#pragma once

#include "toolchain/checkreport.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

// The start of a row's tip once its program was replaced, and what a
// screen reader hears for the grey.
inline constexpr char RetiredRowTip[] = "From the replaced program:\n";
inline constexpr char RetiredRowDescription[] = "from the replaced program";
// The last row while a check runs long.
inline constexpr char CheckRunningText[] = "Checking the program...";

class DiagnosticMarks;
class QListWidget;
class QListWidgetItem;
class SourceEditor;

class DiagnosticList : public QObject {
    Q_OBJECT

public:
    // How soon after an edit the rows show the lines their marks moved to.
    static constexpr int RefreshMs = 150;

    DiagnosticList(QListWidget& list, SourceEditor& editor, QObject* parent = nullptr);
    ~DiagnosticList() override;

    // Empties the list and takes the marks away.
    void clear();
    // The rows of a check, in place of all there were.
    void show(const DiagnosticReport& report);
    // More rows after those there are (what a run stopped on).
    void add(const QList<A68gDiagnostic>& diagnostics);
    // A row of its own after those there are, with no place in the text
    // (a notice from elsewhere in the IDE); the next check replaces it too.
    void addNote(const DiagnosticNote& note);
    // The editor holds another program: the rows stay, greyed and marked as
    // the replaced program's, with no marks and no place to go to.
    void retire();
    // A last row that says a check is running, while `running`; apart from
    // the rows, which it neither replaces nor counts among.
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

    DiagnosticMarks& marks() const { return *m_marks; }

signals:
    // The rows were replaced, added to or taken away.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        std::optional<A68gDiagnostic> diagnostic;  // none for a note
        std::optional<DiagnosticNote> note;
        int mark = -1;   // the mark in the editor; -1 for none
        int shownLine = 0;
        bool retired = false;  // the replaced program's
        QString tip{};         // the tooltip's text, plain
    };

    void append(Entry entry);
    void refreshLines();
    void edited();
    int entryLine(const Entry& entry) const;
    int entryPosition(const Entry& entry) const;
    void step(bool forward);
    int rowOf(QListWidgetItem* item) const;
    bool hasPlace(const Entry& entry) const;
    void removeRows();

    QListWidget& m_list;
    SourceEditor& m_editor;
    std::unique_ptr<DiagnosticMarks> m_marks;
    std::vector<Entry> m_entries;
    QTimer m_refresh;
    int m_current = -1;  // the entry the last step or click went to
    bool m_keyInList = false;  // the list is handling a key press
    QListWidgetItem* m_running = nullptr;  // the row that says a check runs, owned by the list
};
