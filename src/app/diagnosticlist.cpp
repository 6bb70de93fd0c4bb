// The model's rows as the list's items, kept in step with it; going to a
// row's place and stepping through the places.
#include "app/diagnosticlist.h"

#include "editor/diagnosticmarks.h"
#include "editor/diagnosticsigns.h"
#include "editor/sourceeditor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <utility>

namespace {

// What an item takes from the model.
constexpr int ShownRoles[] = {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole, Qt::ForegroundRole,
                              Qt::AccessibleDescriptionRole, DiagnosticModel::HintRole};

// Every row wraps to the list's width, so that nothing in it needs the list
// scrolled sideways: beside the output pane the list has half the window.
// A row with a hint shows it under a68g's message, in the row's colour,
// lighter and a little indented.
class HintDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QString hintOf(const QModelIndex& index) { return index.data(DiagnosticModel::HintRole).toString(); }

    // Under the message, past the sign.
    static int hintIndent(int decorationWidth) { return decorationWidth + 8; }

    static QFont hintFont(QFont font)
    {
        font.setItalic(true);
        return font;
    }

    // The hint's lines, wrapped within `width`, with a little room above.
    static int hintHeight(const QFont& font, int width, const QString& hint)
    {
        const QRect bounds = QFontMetrics(hintFont(font)).boundingRect(QRect(0, 0, qMax(width, 1), 1 << 20),
                                                                       Qt::TextWordWrap, hint);
        return bounds.height() + 2;
    }

    // What a row wraps within: the list's viewport (the view is the list).
    static int rowWidth(const QStyleOptionViewItem& option)
    {
        const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
        return view ? view->viewport()->width() : option.rect.width();
    }

    static int hintWidth(const QStyleOptionViewItem& option)
    {
        return rowWidth(option) - hintIndent(option.decorationSize.width());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style wraps the message within the rectangle it is given.
        QStyleOptionViewItem message = option;
        message.rect.setWidth(rowWidth(option));
        QSize size = QStyledItemDelegate::sizeHint(message, index);
        const QString hint = hintOf(index);
        if (!hint.isEmpty())
            size.setHeight(size.height() + hintHeight(option.font, hintWidth(option), hint));
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString hint = hintOf(index);
        if (hint.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem first = option;
        const int width = hintWidth(option);
        const int top = option.rect.height() - hintHeight(option.font, width, hint);
        // The selection covers both parts; the first is drawn as usual.
        QStyleOptionViewItem whole = option;
        initStyleOption(&whole, index);
        whole.text.clear();
        whole.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &whole, painter, widget);
        first.rect.setHeight(top);
        QStyledItemDelegate::paint(painter, first, index);
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        // The row's own colour (a replaced program's grey), from the model.
        QColor colour = selected ? option.palette.color(QPalette::HighlightedText)
                                 : whole.palette.color(QPalette::Text);
        colour.setAlphaF(selected ? 0.9f : 0.7f);
        painter->setPen(colour);
        painter->setFont(hintFont(option.font));
        const int indent = hintIndent(option.decorationSize.width());
        const QRect lines(option.rect.left() + indent, option.rect.top() + top + 2, width, option.rect.height() - top);
        painter->drawText(lines, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hint);
        painter->restore();
    }
};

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
    connect(&m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (onHintLine(item) && m_model.hasSpot(rowOf(item)))
            goToSpot(rowOf(item), Focus::StayInList);
        else
            goToRow(rowOf(item), Focus::StayInList);
    });
    connect(&m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (std::exchange(m_keyInList, false))
            goToRow(row, Focus::StayInList);
    });
    connect(&m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { goToRow(rowOf(item), Focus::ToEditor); });
    m_list.installEventFilter(this);
    m_list.viewport()->installEventFilter(this);
    m_list.setItemDelegate(new HintDelegate(&m_list));
    // A new width wraps the rows anew.
    m_list.setWordWrap(true);
    m_list.setResizeMode(QListView::Adjust);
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
    // The mouse's menu is for the row under it (the viewport gets it); the
    // keyboard's (the Menu key, Shift+F10) for the current row (the list).
    if (event->type() == QEvent::ContextMenu && (watched == m_list.viewport() || watched == &m_list)) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        if (menu->reason() == QContextMenuEvent::Keyboard) {
            QListWidgetItem* item = m_list.currentItem();
            if (item)
                showContextMenu(m_list.row(item), m_list.viewport()->mapToGlobal(m_list.visualItemRect(item).center()));
        } else {
            showContextMenu(rowOf(m_list.itemAt(m_list.viewport()->mapFromGlobal(menu->globalPos()))),
                            menu->globalPos());
        }
        return true;
    }
    if (watched == m_list.viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    }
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
    if (m_model.hasPlace(row))
        goTo(row, Stop::Place, focus);
}

void DiagnosticList::goToSpot(int row, Focus focus)
{
    if (m_model.hasSpot(row))
        goTo(row, Stop::Spot, focus);
}

void DiagnosticList::goTo(int row, Stop stop, Focus focus)
{
    m_current = row;
    m_stop = stop;
    m_editor.jumpTo(stop == Stop::Spot ? m_model.spotPosition(row) : m_model.position(row));
    if (focus == Focus::ToEditor)
        m_editor.setFocus();
}

// The press fell on the row's hint, below a68g's message (the delegate
// adds the hint's wrapped lines under it, as the list's view lays it out).
bool DiagnosticList::onHintLine(QListWidgetItem* item) const
{
    if (!item || m_model.hint(rowOf(item)) == nullptr)
        return false;
    const QRect rect = m_list.visualItemRect(item);
    const QString hint = item->data(DiagnosticModel::HintRole).toString();
    const int icon = m_list.iconSize().isValid() ? m_list.iconSize().width()
                                                 : m_list.style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, &m_list);
    const int width = m_list.viewport()->width() - HintDelegate::hintIndent(icon);
    return rect.contains(m_pressed) && m_pressed.y() > rect.bottom() - HintDelegate::hintHeight(m_list.font(), width, hint);
}

int DiagnosticList::fixRow() const
{
    if (m_list.hasFocus() && m_model.fix(m_list.currentRow()))
        return m_list.currentRow();
    return m_model.fixRowAt(int(m_editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

bool DiagnosticList::applyFix(int row)
{
    if (!m_model.applyFix(row))
        return false;
    m_editor.setFocus();
    emit fixApplied();
    return true;
}

// The row's own commands: to a68g's place, to the hint's spot, its fix.
void DiagnosticList::showContextMenu(int row, const QPoint& globalAt)
{
    if (!m_model.hasPlace(row))
        return;
    QMenu menu(&m_list);
    menu.setObjectName(QStringLiteral("diagnosticRowMenu"));
    QAction* place = menu.addAction(QStringLiteral("Go to Diagnostic"));
    QAction* spot = m_model.hasSpot(row) ? menu.addAction(QStringLiteral("Go to Likely Spot")) : nullptr;
    const std::optional<HintFix> fix = m_model.fix(row);
    QAction* apply = fix ? menu.addAction(QStringLiteral("Apply Fix: ") + fix->label) : nullptr;
    // Acted on once the menu has gone, so that the focus it hands back
    // does not undo the editor's.
    QAction* chosen = menu.exec(globalAt);
    if (!chosen)
        return;
    if (chosen == place)
        goToRow(row);
    else if (chosen == spot)
        goToSpot(row);
    else if (chosen == apply)
        applyFix(row);
}

void DiagnosticList::nextDiagnostic()
{
    step(DiagnosticModel::Direction::Next);
}

void DiagnosticList::previousDiagnostic()
{
    step(DiagnosticModel::Direction::Previous);
}

// A row whose hint has a spot of its own is two stops: a68g's place, then
// the spot (backwards, the spot first). The rows keep the model's order.
void DiagnosticList::step(DiagnosticModel::Direction direction)
{
    int caret = int(m_editor.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const bool forward = direction == DiagnosticModel::Direction::Next;
    const bool onCurrent = m_current >= 0 && m_model.hasPlace(m_current);
    if (onCurrent && m_model.hasSpot(m_current)) {
        const bool atPlace = m_stop == Stop::Place && caret == m_model.position(m_current);
        const bool atSpot = m_stop == Stop::Spot && caret == m_model.spotPosition(m_current);
        if ((forward && atPlace) || (!forward && atSpot)) {
            const int row = m_current;
            if (forward)
                goToSpot(row);
            else
                goToRow(row);
            m_editor.diagnosticMarks().showMessagesAt(m_model.position(row));
            return;
        }
        // From the spot the step goes on as from the row's own place.
        if (atSpot)
            caret = m_model.position(m_current);
    }
    const int row = m_model.step(direction, caret, m_current);
    if (row < 0)
        return;
    m_list.setCurrentRow(row);
    m_list.scrollToItem(m_list.item(row));
    if (!forward && m_model.hasSpot(row))
        goToSpot(row);
    else
        goToRow(row);
    m_editor.diagnosticMarks().showMessagesAt(m_model.position(row));
}
