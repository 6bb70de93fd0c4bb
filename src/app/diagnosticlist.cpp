// The model's rows as the list's items, kept in step with it; going to a
// row's place and stepping through the places.
#include "app/diagnosticlist.h"

#include "editor/diagnosticmarks.h"
#include "editor/diagnosticsigns.h"
#include "editor/sourceeditor.h"

#include <QKeyEvent>
#include <QListWidget>
#include <utility>

namespace {

// What an item takes from the model.
constexpr int ShownRoles[] = {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole, Qt::ForegroundRole,
                              Qt::AccessibleDescriptionRole};

}  // namespace

DiagnosticList::DiagnosticList(QListWidget& list, DiagnosticModel& model, SourceEditor& editor, QObject* parent)
    : QObject(parent), m_list(list), m_model(model), m_editor(editor)
{
    connect(&m_model, &QAbstractItemModel::modelReset, this, &DiagnosticList::removeAllRows);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { insertRows(first, last); });
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { removeRows(first, last); });
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { showRows(from.row(), to.row()); });
    connect(&m_model, &DiagnosticModel::changed, this, [this] {
        m_current = -1;
        emit changed();
    });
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

DiagnosticList::~DiagnosticList() = default;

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

int DiagnosticList::rowOf(QListWidgetItem* item) const
{
    return item ? m_list.row(item) : -1;
}

void DiagnosticList::showRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        if (QListWidgetItem* item = m_list.item(row))
            for (const int role : ShownRoles)
                item->setData(role, m_model.data(m_model.index(row), role));
}

// The model's rows come first; the running check's row stays last.
void DiagnosticList::insertRows(int first, int last)
{
    for (int row = first; row <= last; ++row)
        m_list.insertItem(row, new QListWidgetItem);
    showRows(first, last);
}

void DiagnosticList::removeRows(int first, int last)
{
    for (int row = last; row >= first; --row)
        delete m_list.takeItem(row);
}

// Whatever the list holds goes; the running check's row stays: it is about
// what comes, not what was.
void DiagnosticList::removeAllRows()
{
    if (m_running)
        m_list.takeItem(m_list.row(m_running));
    m_list.clear();
    if (m_running)
        m_list.addItem(m_running);
    m_current = -1;
}

void DiagnosticList::setCheckRunning(bool running)
{
    if (running == (m_running != nullptr))
        return;
    if (running) {
        m_running = new QListWidgetItem(signIcon(DiagnosticSign::Info), QLatin1String(CheckRunningText));
        m_list.addItem(m_running);
    } else {
        delete m_list.takeItem(m_list.row(m_running));
        m_running = nullptr;
    }
}

void DiagnosticList::goToRow(int row, Focus focus)
{
    if (!m_model.hasPlace(row))
        return;
    m_current = row;
    m_editor.jumpTo(m_model.position(row));
    if (focus == Focus::ToEditor)
        m_editor.setFocus();
}

void DiagnosticList::nextDiagnostic()
{
    step(DiagnosticModel::Direction::Next);
}

void DiagnosticList::previousDiagnostic()
{
    step(DiagnosticModel::Direction::Previous);
}

void DiagnosticList::step(DiagnosticModel::Direction direction)
{
    const int caret = int(m_editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const int row = m_model.step(direction, caret, m_current);
    if (row < 0)
        return;
    m_list.setCurrentRow(row);
    m_list.scrollToItem(m_list.item(row));
    goToRow(row);
    m_editor.diagnosticMarks().showMessagesAt(m_model.position(row));
}
