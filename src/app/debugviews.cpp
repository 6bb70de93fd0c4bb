/*
 * Shows a stopped program's calls and the chosen call's variables in two views, each on a model
 * owned by this widget. showCalls() fills both models at a stop; a later choice in the stack goes
 * through chooseCall(), which switches the variables and emits frameChosen. The paths of opened
 * rows are kept in m_open apart from the tree, because a model reset closes everything, and
 * reopen() restores them from there.
 */
#include "app/debugviews.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A value changed since the last stop, in bold and red.
class ChangedDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call comes first because it fills the font and palette from the model and would
    // overwrite what is set here. Qt uses this for measuring as well as painting, so the bold
    // text's width is allowed for.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(VariablesModel::ChangedRole).toBool())
            return;
        option->font.setBold(true);
        // Only the third column turns red; the other changed cells are just bold. A selected cell
        // is normally drawn in the highlight colour instead.
        if (index.column() == 2)
            option->palette.setColor(QPalette::Text, QColor(200, 30, 30));
    }
};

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
    m_stack = new QListView(top);
    m_stack->setObjectName(QStringLiteral("callStack"));
    m_stack->setAccessibleName(QStringLiteral("Call Stack"));
    m_stack->setModel(&m_callModel);
    m_stack->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stackLabel->setBuddy(m_stack);
    topLayout->addWidget(stackLabel);
    topLayout->addWidget(m_stack);

    auto* bottom = new QWidget(split);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(2, 0, 2, 0);
    auto* variablesLabel = new QLabel(QStringLiteral("Variables"), bottom);
    m_variables = new QTreeView(bottom);
    m_variables->setObjectName(QStringLiteral("variables"));
    m_variables->setAccessibleName(QStringLiteral("Variables"));
    m_variables->setModel(&m_variableModel);
    // The view does not own its delegate; the parent given here deletes it.
    m_variables->setItemDelegate(new ChangedDelegate(m_variables));
    // Lets the tree measure one row for all, which holds only while the rows are equally high.
    m_variables->setUniformRowHeights(true);
    m_variables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_variables->header()->setStretchLastSection(true);
    variablesLabel->setBuddy(m_variables);
    bottomLayout->addWidget(variablesLabel);
    bottomLayout->addWidget(m_variables);
    // Spare height is shared 1 to 3: of 400 pixels the stack gets about 100 and the variables 300.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);

    // Must follow setModel(), which gives the view a new selection model. With no current row,
    // row() is -1, which chooseCall() turns away.
    connect(m_stack->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { chooseCall(current.row()); });
    // reopen() expands rows too and sets off this signal; those paths are in the set already.
    connect(m_variables, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_reopening)
            m_open.insert(m_variableModel.pathOf(index));
    });
    // Only the row's own path goes: opened rows beneath it stay remembered for when it is opened
    // again.
    connect(m_variables, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { m_open.remove(m_variableModel.pathOf(index)); });
    // The model is read anew at each stop: what was open opens again.
    connect(&m_variableModel, &QAbstractItemModel::modelReset, this, &DebugViews::reopen);
}

void DebugViews::clear()
{
    // Emptied before the models, so that a reset they emit finds nothing to reopen.
    m_open.clear();
    m_callModel.clear();
    m_variableModel.clear();
}

void DebugViews::showCalls(const MonitorCalls& calls)
{
    m_callModel.setCalls(calls);
    m_variableModel.setCalls(calls);
    // The innermost call, as the stop shows it: the caret stays at the stop.
    const QSignalBlocker quiet(m_stack->selectionModel());
    m_stack->setCurrentIndex(m_callModel.index(0, 0));
    m_variables->resizeColumnToContents(0);
}

void DebugViews::chooseCall(int row)
{
    if (row < 0 || row >= m_callModel.rowCount())
        return;
    // The variables are shown even for a call without a known line; only the jump is left out
    // then.
    m_variableModel.showCall(row);
    const QModelIndex call = m_callModel.index(row, 0);
    const int line = call.data(CallStackModel::LineRole).toInt();
    if (line > 0)
        emit frameChosen(line, call.data(CallStackModel::ByteOffsetRole).toInt());
}

void DebugViews::reopen()
{
    m_reopening = true;
    // Parents before their children: a path's prefix is shorter.
    QList<QString> paths(m_open.cbegin(), m_open.cend());
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) { return a.size() < b.size(); });
    for (const QString& path : std::as_const(paths)) {
        // A path the present call does not have gives an invalid index. It stays in m_open, so the
        // row opens again once it is back.
        const QModelIndex index = m_variableModel.indexOf(path);
        if (index.isValid())
            m_variables->expand(index);
    }
    m_reopening = false;
}
