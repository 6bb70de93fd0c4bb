#include "app/debugviews.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Frames worth showing: a routine's, or one that has names.
bool worthShowing(const MonitorFrame& frame)
{
    return frame.procedure || !frame.names.isEmpty();
}

QString frameTitle(const MonitorFrame& frame, bool outermost)
{
    if (frame.procedure)
        return QStringLiteral("Routine at line %1").arg(frame.line);
    if (outermost)
        return QStringLiteral("Program, from line %1").arg(frame.line);
    return QStringLiteral("Clause at line %1").arg(frame.line);
}

}  // namespace

DebugViews::DebugViews(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("debugViews"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split);

    auto* top = new QWidget(split);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(2, 0, 2, 0);
    auto* stackLabel = new QLabel(QStringLiteral("Call Stack"), top);
    m_stack = new QListWidget(top);
    m_stack->setObjectName(QStringLiteral("callStack"));
    m_stack->setAccessibleName(QStringLiteral("Call Stack"));
    stackLabel->setBuddy(m_stack);
    topLayout->addWidget(stackLabel);
    topLayout->addWidget(m_stack);

    auto* bottom = new QWidget(split);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(2, 0, 2, 0);
    auto* variablesLabel = new QLabel(QStringLiteral("Variables"), bottom);
    m_variables = new QTreeWidget(bottom);
    m_variables->setObjectName(QStringLiteral("variables"));
    m_variables->setAccessibleName(QStringLiteral("Variables"));
    m_variables->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Mode"), QStringLiteral("Value")});
    m_variables->setUniformRowHeights(true);
    m_variables->header()->setStretchLastSection(true);
    variablesLabel->setBuddy(m_variables);
    bottomLayout->addWidget(variablesLabel);
    bottomLayout->addWidget(m_variables);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);

    connect(m_stack, &QListWidget::currentRowChanged, this, &DebugViews::chooseFrame);
}

void DebugViews::clear()
{
    m_stack->clear();
    m_variables->clear();
    m_shown.clear();
    m_before.clear();
    m_now.clear();
}

void DebugViews::showFrames(const QList<MonitorFrame>& frames)
{
    m_before = std::exchange(m_now, {});
    m_shown.clear();
    for (const MonitorFrame& frame : frames)
        if (worthShowing(frame))
            m_shown << frame;
    m_stack->blockSignals(true);
    m_stack->clear();
    m_variables->setUpdatesEnabled(false);
    m_variables->clear();
    for (int i = 0; i < m_shown.size(); ++i) {
        const MonitorFrame& frame = m_shown[i];
        const QString title = frameTitle(frame, i == m_shown.size() - 1);
        m_stack->addItem(title);
        auto* item = new QTreeWidgetItem(m_variables, {title});
        item->setFirstColumnSpanned(true);
        // A frame is known by its place from the outside in: the same
        // routine at the same depth compares with itself.
        const QString path = QString::number(m_shown.size() - i) + QLatin1Char('/') + title;
        for (const MonitorValue& value : frame.names)
            addValue(item, value, path);
        item->setExpanded(true);
    }
    m_variables->setUpdatesEnabled(true);
    // The innermost frame, as the stop shows it: the caret stays at the
    // stop, not where the frame's clause is written.
    if (!m_shown.isEmpty()) {
        m_stack->setCurrentRow(0);
        showFrameValues(0);
    }
    m_stack->blockSignals(false);
    m_variables->resizeColumnToContents(0);
}

void DebugViews::addValue(QTreeWidgetItem* parent, const MonitorValue& value, const QString& path)
{
    const QString here = path + QLatin1Char('/') + value.name;
    auto* item = new QTreeWidgetItem(parent, {value.name, value.mode, value.value});
    if (!value.value.isEmpty()) {
        m_now.insert(here, value.value);
        const auto before = m_before.constFind(here);
        if (before != m_before.cend() && *before != value.value) {
            QFont bold = item->font(2);
            bold.setBold(true);
            for (int c = 0; c < 3; ++c)
                item->setFont(c, bold);
            item->setForeground(2, QColor(200, 30, 30));
            item->setData(0, Qt::AccessibleDescriptionRole, QString::fromLatin1(ChangedDescription));
            item->setToolTip(2, QStringLiteral("Was %1").arg(*before));
        }
    }
    addChildren(item, value, here);
}

// Long rows in pages of PageSize; a row longer than a68g lists says so.
void DebugViews::addChildren(QTreeWidgetItem* item, const MonitorValue& value, const QString& path)
{
    const QList<MonitorValue>& children = value.children;
    if (children.size() <= PageSize) {
        for (const MonitorValue& child : children)
            addValue(item, child, path);
    } else {
        for (qsizetype first = 0; first < children.size(); first += PageSize) {
            const qsizetype last = std::min(children.size(), first + PageSize) - 1;
            auto* page = new QTreeWidgetItem(item, {children[first].name + QStringLiteral(" … ") + children[last].name});
            page->setFirstColumnSpanned(true);
            for (qsizetype i = first; i <= last; ++i)
                addValue(page, children[i], path);
        }
    }
    if (value.elements > children.size()) {
        auto* more = new QTreeWidgetItem(
            item, {QStringLiteral("(%1 of %2 elements shown)").arg(children.size()).arg(value.elements)});
        more->setFirstColumnSpanned(true);
    }
}

void DebugViews::chooseFrame(int row)
{
    if (row < 0 || row >= m_shown.size())
        return;
    showFrameValues(row);
    if (m_shown[row].line > 0)
        emit frameChosen(m_shown[row].line, m_shown[row].byteOffset);
}

void DebugViews::showFrameValues(int row)
{
    if (QTreeWidgetItem* item = m_variables->topLevelItem(row)) {
        item->setExpanded(true);
        m_variables->setCurrentItem(item);
        m_variables->scrollToItem(item, QAbstractItemView::PositionAtTop);
    }
}
