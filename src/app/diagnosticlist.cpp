// The list's rows and their signs, going to a row's place, stepping through
// the places in the text's order, and the rows' lines kept up with edits.
#include "app/diagnosticlist.h"

#include "editor/diagnosticmarks.h"
#include "editor/sourceeditor.h"

#include <QIcon>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <utility>

using Sci = QsciScintillaBase;

namespace {

enum class Sign { Error, Warning, RuntimeError, Clean, Info };

Sign signOf(const A68gSeverity severity)
{
    switch (severity) {
    case A68gSeverity::Warning: return Sign::Warning;
    case A68gSeverity::RuntimeError: return Sign::RuntimeError;
    case A68gSeverity::Error:
    case A68gSeverity::Fatal: break;
    }
    return Sign::Error;
}

Sign signOf(const NoteKind kind)
{
    switch (kind) {
    case NoteKind::Clean: return Sign::Clean;
    case NoteKind::Problem: return Sign::Error;
    case NoteKind::Info: break;
    }
    return Sign::Info;
}

// The same shapes and colours as the marks in the gutter, and two for the
// notes: a green disc for a clean program, a blue one for information.
QIcon signIcon(Sign sign)
{
    static QIcon icons[5];
    QIcon& icon = icons[int(sign)];
    if (!icon.isNull())
        return icon;
    static const QColor colours[5] = {QColor(220, 30, 30), QColor(230, 150, 0), QColor(160, 40, 200),
                                      QColor(40, 160, 60), QColor(60, 110, 210)};
    const QColor colour = colours[int(sign)];
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    const QRectF box(2.5, 2.5, 11, 11);
    QPainterPath path;
    if (sign == Sign::Warning) {
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.bottomRight());
        path.lineTo(box.bottomLeft());
        path.closeSubpath();
    } else if (sign == Sign::RuntimeError) {
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.lineTo(box.center().x(), box.bottom());
        path.lineTo(box.left(), box.center().y());
        path.closeSubpath();
    } else {
        path.addEllipse(box);
    }
    p.drawPath(path);
    icon = QIcon(pixmap);
    return icon;
}

// As rich text, so that a long row's tip wraps at a readable width (a
// plain one is a single line as wide as the screen).
QString wrappedTip(const QString& text)
{
    return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
           QStringLiteral("</qt>");
}

// The message in full, and the other lines it names.
QString rowToolTip(const A68gDiagnostic& d)
{
    QString tip = d.message;
    if (!d.file.isEmpty())
        tip = d.file + QStringLiteral("\n") + tip;
    for (const int related : d.relatedLines)
        tip += QStringLiteral("\nSee also line ") + QString::number(related);
    return tip;
}

}  // namespace

DiagnosticList::DiagnosticList(QListWidget& list, SourceEditor& editor, QObject* parent)
    : QObject(parent), m_list(list), m_editor(editor), m_marks(std::make_unique<DiagnosticMarks>(editor))
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(RefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &DiagnosticList::refreshLines);
    connect(&m_editor, &SourceEditor::edited, this, &DiagnosticList::edited);
    // A click or an arrow key only shows the spot: the keys that follow
    // are meant for the list. Enter (in eventFilter) and a double click go
    // there to type. (Not the list's activation, which some styles give a
    // single click.)
    connect(&m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { goToRow(rowOf(item), Focus::StayInList); });
    connect(&m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (std::exchange(m_keyInList, false))
            goToRow(row, Focus::StayInList);
    });
    connect(&m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { goToRow(rowOf(item), Focus::ToEditor); });
    m_list.installEventFilter(this);
}

// The row the arrow keys move to shows its spot; one the list makes
// current by itself (the first, when the focus comes in) or that the IDE
// sets does not.
//
// Copy in the list copies its current row (the view does that for a key
// that reaches it); the window's Copy, which acts on the editor, would
// take the key first.
bool DiagnosticList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_list)
        return false;
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy) && m_list.currentItem()) {
        event->accept();
        return true;
    }
    m_keyInList = event->type() == QEvent::KeyPress;
    if (m_keyInList) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_list.currentRow() >= 0) {
            goToRow(m_list.currentRow(), Focus::ToEditor);
            return true;
        }
    }
    return false;
}

DiagnosticList::~DiagnosticList() = default;

int DiagnosticList::rowOf(QListWidgetItem* item) const
{
    return item ? m_list.row(item) : -1;
}

// The running check's row stays: it is about what comes, not what was.
void DiagnosticList::removeRows()
{
    m_refresh.stop();
    if (m_running)
        m_list.takeItem(m_list.row(m_running));
    m_list.clear();
    if (m_running)
        m_list.addItem(m_running);
    m_marks->clear();
    m_entries.clear();
    m_current = -1;
}

void DiagnosticList::clear()
{
    removeRows();
    emit changed();
}

void DiagnosticList::show(const DiagnosticReport& report)
{
    removeRows();
    if (report.note)
        append(Entry{std::nullopt, report.note});
    for (const A68gDiagnostic& d : report.diagnostics)
        append(Entry{d, std::nullopt});
    emit changed();
}

void DiagnosticList::add(const QList<A68gDiagnostic>& diagnostics)
{
    if (diagnostics.isEmpty())
        return;
    for (const A68gDiagnostic& d : diagnostics)
        append(Entry{d, std::nullopt});
    emit changed();
}

void DiagnosticList::addNote(const DiagnosticNote& note)
{
    append(Entry{std::nullopt, note});
    emit changed();
}

void DiagnosticList::retire()
{
    m_refresh.stop();
    m_marks->clear();
    m_current = -1;
    const QBrush grey = m_list.palette().brush(QPalette::Disabled, QPalette::Text);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        e.mark = -1;
        if (e.retired)
            continue;
        e.retired = true;
        if (QListWidgetItem* item = m_list.item(int(i))) {
            item->setForeground(grey);
            item->setToolTip(wrappedTip(QLatin1String(RetiredRowTip) + e.tip));
            // The grey is not heard.
            item->setData(Qt::AccessibleDescriptionRole, QLatin1String(RetiredRowDescription));
        }
    }
    emit changed();
}

void DiagnosticList::setCheckRunning(bool running)
{
    if (running == (m_running != nullptr))
        return;
    if (running) {
        m_running = new QListWidgetItem(signIcon(Sign::Info), QLatin1String(CheckRunningText));
        m_list.addItem(m_running);
    } else {
        delete m_list.takeItem(m_list.row(m_running));
        m_running = nullptr;
    }
}

void DiagnosticList::append(Entry entry)
{
    auto* item = new QListWidgetItem;
    if (entry.note) {
        item->setText(entry.note->text);
        entry.tip = entry.note->text;
        item->setIcon(signIcon(signOf(entry.note->kind)));
    } else {
        const A68gDiagnostic& d = *entry.diagnostic;
        // Only the checked text has the diagnostic's line; an included
        // file's is shown, not marked.
        if (d.hasLocation() && d.file.isEmpty())
            entry.mark = m_marks->add(d.line - 1, d.byteOffset, d.severity, severityWord(d.severity) + QStringLiteral(": ") + d.message);
        entry.shownLine = d.line;
        item->setText(rowText(d, d.line));
        entry.tip = rowToolTip(d);
        item->setIcon(signIcon(signOf(d.severity)));
    }
    item->setToolTip(wrappedTip(entry.tip));
    // Before the running check's row, which stays last.
    m_list.insertItem(int(m_entries.size()), item);
    m_entries.push_back(std::move(entry));
}

// Cheap for every keystroke: the rows are brought up to date a moment later.
void DiagnosticList::edited()
{
    if (!m_entries.empty() && !m_refresh.isActive())
        m_refresh.start();
}

void DiagnosticList::refreshLines()
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (!e.diagnostic || e.mark < 0)
            continue;
        const int line = m_marks->line(e.mark);
        if (line < 0 || line + 1 == e.shownLine)
            continue;
        e.shownLine = line + 1;
        if (QListWidgetItem* item = m_list.item(int(i)))
            item->setText(rowText(*e.diagnostic, e.shownLine));
    }
}

// 0-based, in the text as it is now.
int DiagnosticList::entryLine(const Entry& e) const
{
    const int line = m_marks->line(e.mark);
    if (line >= 0)
        return line;
    // The text was replaced under the row: its line as it was, if any.
    const int lines = int(m_editor.SendScintilla(Sci::SCI_GETLINECOUNT));
    return qBound(0, e.diagnostic->line - 1, lines - 1);
}

// The diagnostic's column on its line now, stepping over characters; at
// most the line's end.
int DiagnosticList::entryPosition(const Entry& e) const
{
    const int line = entryLine(e);
    const long lineEnd = m_editor.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    long position = m_editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    for (int column = 1; column < e.diagnostic->column && position < lineEnd; ++column)
        position = m_editor.SendScintilla(Sci::SCI_POSITIONAFTER, position);
    return int(qMin(position, lineEnd));
}

// A place in the text as it is: not a note, not an included file's line,
// not the replaced program's.
bool DiagnosticList::hasPlace(const Entry& e) const
{
    return e.diagnostic && e.diagnostic->hasLocation() && e.diagnostic->file.isEmpty() && !e.retired;
}

void DiagnosticList::goToRow(int row, Focus focus)
{
    if (row < 0 || row >= int(m_entries.size()))
        return;
    const Entry& e = m_entries[size_t(row)];
    if (!hasPlace(e))
        return;
    m_current = row;
    m_editor.jumpTo(entryPosition(e));
    if (focus == Focus::ToEditor)
        m_editor.setFocus();
}

void DiagnosticList::nextDiagnostic()
{
    step(true);
}

void DiagnosticList::previousDiagnostic()
{
    step(false);
}

// Diagnostics in the order of their places in the text; several at one
// place are visited one after the other, in the order of their rows.
void DiagnosticList::step(bool forward)
{
    struct Stop {
        int position;
        int row;
        bool operator<(const Stop& o) const { return position != o.position ? position < o.position : row < o.row; }
    };
    std::vector<Stop> stops;
    for (int row = 0; row < int(m_entries.size()); ++row) {
        const Entry& e = m_entries[size_t(row)];
        if (hasPlace(e))
            stops.push_back({entryPosition(e), row});
    }
    if (stops.empty())
        return;
    std::sort(stops.begin(), stops.end());
    const int caret = int(m_editor.SendScintilla(Sci::SCI_GETCURRENTPOS));
    // Where the caret stands now: on the stop last gone to, or between stops.
    const auto current = std::find_if(stops.begin(), stops.end(),
                                      [&](const Stop& s) { return s.row == m_current && s.position == caret; });
    size_t next = 0;
    if (current != stops.end()) {
        const size_t at = size_t(current - stops.begin());
        next = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
    } else if (forward) {
        const auto after = std::find_if(stops.begin(), stops.end(), [&](const Stop& s) { return s.position > caret; });
        next = after == stops.end() ? 0 : size_t(after - stops.begin());
    } else {
        const auto before = std::find_if(stops.rbegin(), stops.rend(), [&](const Stop& s) { return s.position < caret; });
        next = before == stops.rend() ? stops.size() - 1 : size_t(stops.rend() - before) - 1;
    }
    const int row = stops[next].row;
    m_list.setCurrentRow(row);
    m_list.scrollToItem(m_list.item(row));
    goToRow(row);
    m_marks->showMessagesAt(stops[next].position);
}
