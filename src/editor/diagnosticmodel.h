// The rows of the list under the editor, apart from any view: each row a
// diagnostic or a note with the source that reported it. A report from one
// source takes the place of that source's rows only, so a run's runtime
// error stays while checks come and go. A row with a place in the text has
// a mark in the editor, and its line follows the mark through edits. What
// F8 and Shift+F8 go to is decided here, from the caret.
#pragma once

#include "text/diagnostichints.h"
#include "text/diagnosticreport.h"

#include <QAbstractListModel>
#include <QTimer>
#include <optional>
#include <vector>

class SourceEditor;

// The start of a row's tip once its program was replaced, and what a
// screen reader hears for the grey.
inline constexpr char RetiredRowTip[] = "From the replaced program:\n";
inline constexpr char RetiredRowDescription[] = "from the replaced program";

class DiagnosticModel : public QAbstractListModel {
    Q_OBJECT

public:
    // How soon after an edit the rows show the lines their marks moved to.
    static constexpr int RefreshMs = 150;

    enum Role {
        SourceRole = Qt::UserRole,  // the DiagnosticSource, as an int
        HasPlaceRole,               // whether going to the row goes into the text
        HintRole,                   // the hint's line under the row's text, or nothing
    };

    enum class Direction { Next, Previous };

    explicit DiagnosticModel(SourceEditor& editor, QObject* parent = nullptr);
    ~DiagnosticModel() override;

    // Every row goes, with its marks.
    void clear();
    // The rows of `report` (its note first) in place of those `source` has.
    // The rows of a replaced program go too: they are about no text there is.
    void replace(DiagnosticSource source, const DiagnosticReport& report);
    // More rows after those `source` has: a report's diagnostics, or a note.
    void add(DiagnosticSource source, const DiagnosticReport& report);
    void add(DiagnosticSource source, const DiagnosticNote& note);
    // The editor holds another program: the rows stay, greyed and marked as
    // the replaced program's, with no marks and no place to go to.
    void retire();

    int rowCount(const QModelIndex& parent = {}) const override;
    // The row's text, its tip (rich text, so that it wraps), its sign, and
    // for a replaced program's row the grey and what a screen reader hears.
    QVariant data(const QModelIndex& index, int role) const override;

    QString text(int row) const;
    DiagnosticSource source(int row) const;
    // A place in the text as it is: not a note, not an included file's
    // line, not the replaced program's.
    bool hasPlace(int row) const;
    // The row's place in the text now (a byte position), for a row with one:
    // its column on the line its mark is on, at most the line's end.
    int position(int row) const;
    // Where F8 (Next) or Shift+F8 (Previous) goes from `caret`: the rows
    // with a place in the order of their places in the text, several at one
    // place in the order of their rows, round the ends. `current` is the row
    // last gone to: from its place the step goes on to the one after it.
    // -1 when no row has a place.
    int step(Direction direction, int caret, int current) const;

    // The row's hint (its own words under a68g's message), if it has one.
    const DiagnosticHint* hint(int row) const;
    // Whether the row's hint names a spot of its own in the text (where to
    // act, apart from a68g's place), and that spot in the text now.
    bool hasSpot(int row) const;
    int spotPosition(int row) const;
    // The row's fix as an edit of the text now: none when the row has
    // none, or when the line it edits is no longer as the hint saw it.
    std::optional<HintFix> fix(int row) const;
    // The row whose fix is nearest the caret on its line (the row's line,
    // its spot's or its fix's), or -1.
    int fixRowAt(int caret) const;
    // Applies the row's fix as one undo step; false when it has none now.
    bool applyFix(int row);

    // Brings the rows' lines up to where their marks are now; edits do it
    // RefreshMs after they pause.
    void refreshLines();

signals:
    // The rows were replaced, added to or taken away, or retired.
    void changed();

private:
    struct Row {
        DiagnosticSource source = DiagnosticSource::Check;
        std::optional<A68gDiagnostic> diagnostic;  // none for a note
        std::optional<DiagnosticNote> note;
        int mark = -1;  // the mark in the editor; -1 for none
        int shownLine = 0;
        bool retired = false;  // the replaced program's
        std::optional<DiagnosticHint> hint = std::nullopt;
    };

    void insertSourceRows(DiagnosticSource source, std::vector<Row> rows);
    static std::vector<Row> rowsOf(DiagnosticSource source, const DiagnosticReport& report);
    template <typename Predicate>
    void removeRowsWhere(Predicate gone);
    int lineNow(const Row& row) const;
    // A line of the hint's, in the text now: as far from the row's line as
    // it was when the hint was made.
    int hintLineNow(const Row& row, int line) const;
    QString tip(const Row& row) const;
    void edited();

    SourceEditor& m_editor;
    std::vector<Row> m_rows;  // by source, in the order of DiagnosticSource
    QTimer m_refresh;
};
