// The list's rows by source, their marks in the editor, their lines kept up
// with edits, and the order F8 goes through them.
#include "editor/diagnosticmodel.h"

#include "editor/diagnosticmarks.h"
#include "editor/diagnosticsigns.h"
#include "editor/sourceeditor.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

using Sci = QsciScintillaBase;

namespace {

// As rich text, so that a long row's tip wraps at a readable width (a
// plain one is a single line as wide as the screen).
QString wrappedTip(const QString& text)
{
    // Escaping comes first, so that a "<" in a message shows as text while the "<br>" put in
    // afterwards still works as markup: "a < b", a line feed and "c" become "<qt>a &lt;
    // b<br>c</qt>".
    return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
           QStringLiteral("</qt>");
}

}  // namespace

DiagnosticModel::DiagnosticModel(SourceEditor& editor, QObject* parent) : QAbstractListModel(parent), m_editor(editor)
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &DiagnosticModel::refreshLines);
    connect(&m_editor, &SourceEditor::edited, this, &DiagnosticModel::edited);
}

DiagnosticModel::~DiagnosticModel() = default;

void DiagnosticModel::clear()
{
    m_refresh.stop();
    beginResetModel();
    // Rows and marks go within one reset, so that a view reading the model after it finds neither.
    m_rows.clear();
    m_editor.diagnosticMarks().clear();
    endResetModel();
    emit changed();
}

// The hints come with the report, made from the text a68g read: the
// editor's text may have been edited since.
std::vector<DiagnosticModel::Row> DiagnosticModel::rowsOf(DiagnosticSource source, const DiagnosticReport& report)
{
    std::vector<Row> rows;
    if (report.note)
        rows.push_back(Row{source, std::nullopt, report.note});
    // Hints are matched to diagnostics by index, and the hint list may be the shorter: with three
    // diagnostics and one hint, the last two rows have none.
    for (qsizetype i = 0; i < report.diagnostics.size(); ++i) {
        Row row{source, report.diagnostics[i], std::nullopt};
        if (i < report.hints.size())
            row.hint = report.hints[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

void DiagnosticModel::replace(DiagnosticSource source, const DiagnosticReport& report)
{
    // Live rows of other sources stay. The removal comes before the insertion, so an empty report
    // simply clears the source's rows.
    removeRowsWhere([source](const Row& row) { return row.source == source || row.retired; });
    insertSourceRows(source, rowsOf(source, report));
    emit changed();
}

void DiagnosticModel::add(DiagnosticSource source, const DiagnosticReport& report)
{
    // Without diagnostics nothing happens at all: retired rows stay and changed() is not emitted.
    // A note in the report is not taken over by this overload; notes have their own.
    if (report.diagnostics.isEmpty())
        return;
    removeRowsWhere([](const Row& row) { return row.retired; });
    insertSourceRows(source, rowsOf(source, {report.diagnostics, std::nullopt, report.hints}));
    emit changed();
}

void DiagnosticModel::add(DiagnosticSource source, const DiagnosticNote& note)
{
    removeRowsWhere([](const Row& row) { return row.retired; });
    insertSourceRows(source, {Row{source, std::nullopt, note}});
    emit changed();
}

void DiagnosticModel::retire()
{
    // With the marks gone there are no lines left to follow, so a pending refresh is dropped.
    m_refresh.stop();
    m_editor.diagnosticMarks().clear();
    for (Row& row : m_rows) {
        // The mark's number means nothing once the marks are cleared; -1 makes refreshLines() and
        // removeRowsWhere() pass the row by.
        row.mark = -1;
        row.retired = true;
    }
    // An empty list has no first or last index to name. No roles are given, so views reread
    // everything: the grey, the tip and whether the row has a place.
    if (!m_rows.empty())
        emit dataChanged(index(0), index(rowCount() - 1));
    emit changed();
}

// After the rows of the sources that come before, and after `source`'s own.
void DiagnosticModel::insertSourceRows(DiagnosticSource source, std::vector<Row> rows)
{
    if (rows.empty())
        return;
    // m_rows is sorted by source, and this keeps it so: with rows of sources 0, 0, 2 and new ones
    // of source 1, the first greater source is at index 2, and the new rows go in there.
    const auto at = std::find_if(m_rows.begin(), m_rows.end(), [source](const Row& row) { return row.source > source; });
    const int first = int(at - m_rows.begin());
    DiagnosticMarks& marks = m_editor.diagnosticMarks();
    for (Row& row : rows) {
        // A note keeps mark -1 and shownLine 0.
        if (!row.diagnostic)
            continue;
        // Diagnostics count lines from 1, marks from 0, hence the line - 1 below and the + 1 in
        // refreshLines().
        const A68gDiagnostic& d = *row.diagnostic;
        // Only the checked text has the diagnostic's line; an included
        // file's is shown, not marked.
        if (d.hasLocation() && d.file.isEmpty())
            row.mark = marks.add(d.line - 1, d.byteOffset, d.severity,
                                 severityWord(d.severity) + QStringLiteral(": ") + d.message);
        // Set for unmarked rows too: text() shows this line, and without a mark it stays as
        // reported.
        row.shownLine = d.line;
    }
    // Qt takes the last row inclusively: three rows at 2 are announced as 2 to 4. The call must
    // come before m_rows changes.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.insert(at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

// Run by run from the end, so that the rows before a run keep their numbers.
template <typename Predicate>
void DiagnosticModel::removeRowsWhere(Predicate gone)
{
    // Collected here and taken out of the editor in one call, after the rows are gone.
    QList<int> marks;
    int last = rowCount() - 1;
    while (last >= 0) {
        if (!gone(m_rows[size_t(last)])) {
            --last;
            continue;
        }
        // Widens the run upwards while the rows match. With rows 1, 2 and 4 of 0 to 5 to go, the
        // first run is 4 to 4 and the second 1 to 2; each is one removal for the views.
        int first = last;
        while (first > 0 && gone(m_rows[size_t(first - 1)]))
            --first;
        for (int i = first; i <= last; ++i)
            if (m_rows[size_t(i)].mark >= 0)
                marks << m_rows[size_t(i)].mark;
        beginRemoveRows({}, first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        last = first - 1;
    }
    m_editor.diagnosticMarks().remove(marks);
}

int DiagnosticModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString DiagnosticModel::text(int row) const
{
    const Row& r = m_rows.at(size_t(row));
    // A row holds either a note or a diagnostic, so without a note the diagnostic can be
    // dereferenced. The line is the one last refreshed, not the one reported.
    return r.note ? r.note->text : rowText(*r.diagnostic, r.shownLine);
}

DiagnosticSource DiagnosticModel::source(int row) const
{
    return m_rows.at(size_t(row)).source;
}

// The message in full, and the other lines it names.
QString DiagnosticModel::tip(const Row& row) const
{
    QString tip;
    if (row.note) {
        tip = row.note->text;
    } else {
        const A68gDiagnostic& d = *row.diagnostic;
        tip = d.message;
        if (!d.file.isEmpty())
            tip = d.file + QStringLiteral("\n") + tip;
        for (const int related : d.relatedLines)
            tip += QStringLiteral("\nSee also line ") + QString::number(related);
        if (row.hint)
            tip += QStringLiteral("\n") + hintLine(*row.hint);
    }
    return row.retired ? QLatin1String(RetiredRowTip) + tip : tip;
}

QVariant DiagnosticModel::data(const QModelIndex& index, int role) const
{
    // An index kept from before a removal may lie past the end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return text(index.row());
    case Qt::ToolTipRole: return wrappedTip(tip(row));
    case Qt::DecorationRole: return signIcon(row.note ? signOf(row.note->kind) : signOf(row.diagnostic->severity));
    case Qt::ForegroundRole:
        if (row.retired)
            return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
        break;
    // For a retired row the description replaces the hint here, while HintRole still gives the
    // hint.
    case Qt::AccessibleDescriptionRole:
        // The grey is not heard, nor the hint's second line seen.
        if (row.retired)
            return QLatin1String(RetiredRowDescription);
        if (row.hint)
            return hintLine(*row.hint);
        break;
    case HintRole:
        if (row.hint)
            return hintLine(*row.hint);
        break;
    case SourceRole: return int(row.source);
    case HasPlaceRole: return hasPlace(index.row());
    default: break;
    }
    return {};
}

bool DiagnosticModel::hasPlace(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    const Row& r = m_rows[size_t(row)];
    // The condition under which insertSourceRows() sets a mark, and not retired. Callers rely on
    // it before position(), which dereferences the diagnostic unchecked.
    return r.diagnostic && r.diagnostic->hasLocation() && r.diagnostic->file.isEmpty() && !r.retired;
}

// 0-based, in the text as it is now.
int DiagnosticModel::lineNow(const Row& row) const
{
    const int line = m_editor.diagnosticMarks().line(row.mark);
    if (line >= 0)
        return line;
    // The text was replaced under the row: its line as it was, if any.
    const int lines = int(m_editor.SendScintilla(Sci::SCI_GETLINECOUNT));
    return qBound(0, row.diagnostic->line - 1, lines - 1);
}

// Stepping over characters: a68g counts them, Scintilla bytes.
int DiagnosticModel::position(int row) const
{
    const Row& r = m_rows.at(size_t(row));
    const int line = lineNow(r);
    const long lineEnd = m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    long position = m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    // Column 1 is the line's start and takes no step. In UTF-8, column 3 of "éab" takes two steps,
    // over two bytes and one, and ends 3 bytes in. A column past the line's end stops at the end.
    for (int column = 1; column < r.diagnostic->column && position < lineEnd; ++column)
        position = m_editor.SendScintilla(Sci::SCI_POSITIONAFTER, position);
    return int(qMin(position, lineEnd));
}

int DiagnosticModel::step(Direction direction, int caret, int current) const
{
    struct Stop {
        int position;
        int row;
        // The row breaks ties, so that diagnostics at one place have a fixed order to be stepped
        // through.
        bool operator<(const Stop& o) const { return position != o.position ? position < o.position : row < o.row; }
    };
    std::vector<Stop> stops;
    for (int row = 0; row < rowCount(); ++row)
        if (hasPlace(row))
            stops.push_back({position(row), row});
    if (stops.empty())
        return -1;
    std::sort(stops.begin(), stops.end());
    const bool forward = direction == Direction::Next;
    // Where the caret stands now: on the stop last gone to, or between stops.
    const auto at = std::find_if(stops.begin(), stops.end(),
                                 [&](const Stop& s) { return s.row == current && s.position == caret; });
    size_t next = 0;
    // The row matters as well as the caret. With stops at 10 (row 2), 10 (row 5) and 50 (row 1),
    // the caret at 10 and current 2, Next gives row 5; a search for a position beyond 10 would
    // pass it over.
    if (at != stops.end()) {
        const size_t i = size_t(at - stops.begin());
        // The size is added before 1 is taken off because size_t cannot go below zero: from stop 0
        // of 3, Previous is (0 + 3 - 1) % 3 = 2.
        next = forward ? (i + 1) % stops.size() : (i + stops.size() - 1) % stops.size();
    } else if (forward) {
        const auto after = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) { return s.position > caret; });
        next = after == stops.end() ? 0 : size_t(after - stops.begin());
    } else {
        const auto before = std::find_if(stops.rbegin(), stops.rend(), [&](const Stop& s) { return s.position < caret; });
        // The distance to rend() is the index plus one: with stops at 10, 50, 90 and the caret at
        // 60, it is 2 for the stop at 50, so next is 1. With nothing before the caret it wraps to
        // the last stop.
        next = before == stops.rend() ? stops.size() - 1 : size_t(stops.rend() - before) - 1;
    }
    return stops[next].row;
}

const DiagnosticHint* DiagnosticModel::hint(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    const Row& r = m_rows[size_t(row)];
    // Points into m_rows, so it holds only until the rows next change.
    return r.hint ? &*r.hint : nullptr;
}

int DiagnosticModel::hintLineNow(const Row& row, int line) const
{
    const int lines = int(m_editor.SendScintilla(Sci::SCI_GETLINECOUNT));
    return qBound(0, lineNow(row) + (line - row.diagnostic->line), lines - 1);
}

bool DiagnosticModel::hasSpot(int row) const
{
    const DiagnosticHint* h = hint(row);
    return h && h->spot && hasPlace(row);
}

int DiagnosticModel::spotPosition(int row) const
{
    // Only for rows where hasSpot() is true: the hint and its spot are dereferenced unchecked.
    const Row& r = m_rows.at(size_t(row));
    const int line = hintLineNow(r, r.hint->spot->line);
    const long start = m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    return int(qMin(start + r.hint->spot->byteOffset, end));
}

std::optional<HintFix> DiagnosticModel::fix(int row) const
{
    const DiagnosticHint* h = hint(row);
    if (!h || !h->fix || !hasPlace(row))
        return std::nullopt;
    const Row& r = m_rows[size_t(row)];
    // A copy is moved to the present text; the stored hint keeps its original lines, from which
    // later calls work again.
    HintFix now = *h->fix;
    const int line = hintLineNow(r, now.line);
    const long start = m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    // The line is compared without its line end, and any difference withdraws the fix.
    if (m_editor.bytes().sliced(start, end - start) != QByteArrayView(now.lineText))
        return std::nullopt;
    // For a line starting at 100, offset 2 gives 102. An offset beyond the line's text is accepted
    // below only if it lands exactly on the end of the whole text.
    now.position = start + now.lineOffset;
    now.line = line + 1;
    // An edit over several lines only where none of them changed.
    if (!now.removedText.isEmpty()) {
        // The range is checked against the size first, as sliced() requires it to lie inside the
        // view.
        const QByteArrayView all = m_editor.bytes();
        if (now.position + now.removed > all.size() ||
            all.sliced(now.position, now.removed) != QByteArrayView(now.removedText))
            return std::nullopt;
    }
    // An edit at the end of the text stays there.
    if (now.lineOffset > end - start)
        return now.position == m_editor.bytes().size() ? std::optional<HintFix>(now) : std::nullopt;
    return now;
}

int DiagnosticModel::fixRowAt(int caret) const
{
    const int caretLine = int(m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, caret));
    int best = -1;
    long bestDistance = 0;
    for (int row = 0; row < rowCount(); ++row) {
        const std::optional<HintFix> f = fix(row);
        if (!f)
            continue;
        // A row with a fix has a place, so position() may be called. The -1 for a missing spot is
        // skipped below.
        for (const int place : {position(row), hasSpot(row) ? spotPosition(row) : -1, int(f->position)}) {
            if (place < 0 || m_editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, place) != caretLine)
                continue;
            const long distance = std::abs(long(place) - caret);
            // Strictly nearer, so the earlier row wins a tie. With the caret at 120 and places at
            // 112 and 125 on its line, the distances are 8 and 5, and the second wins.
            if (best < 0 || distance < bestDistance) {
                best = row;
                bestDistance = distance;
            }
        }
    }
    return best;
}

bool DiagnosticModel::applyFix(int row)
{
    // Worked out afresh from the text as it is, so a fix that has gone stale returns false and
    // changes nothing.
    const std::optional<HintFix> f = fix(row);
    if (!f)
        return false;
    m_editor.jumpTo(m_editor.replaceRange(int(f->position), int(f->position + f->removed), f->inserted));
    return true;
}

// Cheap for every keystroke: the rows are brought up to date a moment later.
void DiagnosticModel::edited()
{
    // A running timer is not restarted, so steady typing still gets its lines refreshed, about
    // RefreshMs after the first edit of each round.
    if (!m_rows.empty() && !m_refresh.isActive())
        m_refresh.start();
}

void DiagnosticModel::refreshLines()
{
    // A direct call does the work of a pending timeout as well.
    m_refresh.stop();
    for (int i = 0; i < rowCount(); ++i) {
        Row& row = m_rows[size_t(i)];
        if (!row.diagnostic || row.mark < 0)
            continue;
        const int line = m_editor.diagnosticMarks().line(row.mark);
        if (line < 0 || line + 1 == row.shownLine)
            continue;
        row.shownLine = line + 1;
        // Only the row's text contains shownLine, so no other role needs rereading.
        emit dataChanged(index(i), index(i), {Qt::DisplayRole});
    }
}
