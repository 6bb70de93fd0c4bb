/*
 * Presents the variables of one call as a three-column tree and marks values that differ from the
 * previous stop. setCalls moves the last stop's values aside, records the new ones for all calls
 * and rebuilds the tree; showCall rebuilds it for another call against the same earlier values.
 * Paths tie it together: they key both value tables and the lookup from path to node. Model
 * indexes carry raw Node pointers, so the tree is replaced only inside a model reset.
 */
#include "toolchain/variablesmodel.h"


// Children are held by pointer, so a node keeps its address while its parent's vector grows; model
// indexes and m_byPath rely on that. `row` is the node's place in that vector, and stays right
// because children are only appended.
struct VariablesModel::Node {
    QString name;
    QString mode;
    QString value;
    QString path;
    bool changed = false;
    QString was;
    Node* parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;

    Node& add(std::unique_ptr<Node> child)
    {
        child->parent = this;
        child->row = int(children.size());
        children.push_back(std::move(child));
        return *children.back();
    }
};

VariablesModel::VariablesModel(QObject* parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}

VariablesModel::~VariablesModel() = default;

// A call is known by its place from the outside in: the same routine at
// the same depth compares with itself.
QString VariablesModel::callPath(int call) const
{
    const MonitorCall& c = m_calls.calls[call];
    return QString::number(m_calls.calls.size() - call) + QLatin1Char('/') +
           (c.routine.isEmpty() ? QStringLiteral("line %1").arg(c.frame == 0 ? 0 : c.line) : c.routine);
}

// Flattens the values at all depths into path and value pairs. Paths must be built just as
// addValue builds them, or no change would be found.
void VariablesModel::remember(const QList<MonitorValue>& values, const QString& path,
                              QHash<QString, QString>& into) const
{
    for (const MonitorValue& v : values) {
        const QString here = path + QLatin1Char('/') + v.name;
        into.insert(here, v.value);
        remember(v.children, here, into);
    }
}

void VariablesModel::setCalls(const MonitorCalls& calls)
{
    // Must come before the new values are recorded: it hands over the old table and leaves m_now
    // empty. Calls that are not shown are recorded too, so that showCall can mark their changes
    // later.
    m_before = std::exchange(m_now, {});
    m_calls = calls;
    for (int c = 0; c < m_calls.calls.size(); ++c)
        remember(m_calls.calls[c].names, callPath(c), m_now);
    m_shown = m_calls.calls.isEmpty() ? -1 : 0;
    build();
}

void VariablesModel::showCall(int call)
{
    if (call < 0 || call >= m_calls.calls.size() || call == m_shown)
        return;
    m_shown = call;
    build();
}

void VariablesModel::clear()
{
    // With both tables empty, the next setCalls has nothing to compare with and marks nothing as
    // changed.
    m_before.clear();
    m_now.clear();
    m_calls = {};
    m_shown = -1;
    build();
}

void VariablesModel::build()
{
    // The old nodes die on the next line, so views must be told first to drop their indexes.
    // m_byPath points into the same nodes and is refilled along with the tree.
    beginResetModel();
    m_root = std::make_unique<Node>();
    m_byPath.clear();
    if (m_shown >= 0)
        for (const MonitorValue& v : m_calls.calls[m_shown].names)
            addValue(*m_root, v, callPath(m_shown));
    endResetModel();
}

void VariablesModel::addValue(Node& parent, const MonitorValue& value, const QString& path)
{
    auto node = std::make_unique<Node>();
    node->name = value.name;
    node->mode = value.mode;
    node->value = value.value;
    node->path = path + QLatin1Char('/') + value.name;
    const auto before = m_before.constFind(node->path);
    // A path absent at the previous stop is new rather than changed, so it gets no mark.
    if (before != m_before.cend() && *before != value.value) {
        node->changed = true;
        node->was = *before;
    }
    Node& added = parent.add(std::move(node));
    m_byPath.insert(added.path, &added);
    addChildren(added, value, added.path);
}

// Long rows in pages of PageSize; a row longer than a68g listed says so.
void VariablesModel::addChildren(Node& item, const MonitorValue& value, const QString& path)
{
    const QList<MonitorValue>& children = value.children;
    if (children.size() <= PageSize) {
        for (const MonitorValue& child : children)
            addValue(item, child, path);
    } else {
        for (qsizetype first = 0; first < children.size(); first += PageSize) {
            // The last page may be short: were PageSize 100, 250 children would give 0 to 99, 100
            // to 199 and 200 to 249.
            const qsizetype last = std::min(children.size(), first + PageSize) - 1;
            auto page = std::make_unique<Node>();
            page->name = children[first].name + QStringLiteral(" … ") + children[last].name;
            page->path = path + QLatin1Char('/') + page->name;
            Node& added = item.add(std::move(page));
            m_byPath.insert(added.path, &added);
            // The elements take the row's path, not the page's, because remember knows nothing of
            // pages; with the page in it, their earlier values would not be found.
            for (qsizetype i = first; i <= last; ++i)
                addValue(added, children[i], path);
        }
    }
    // This line is left out of m_byPath, so indexOf does not find it.
    if (value.elements > children.size()) {
        auto more = std::make_unique<Node>();
        more->name = QStringLiteral("(%1 of %2 elements shown)").arg(children.size()).arg(value.elements);
        more->path = path + QLatin1Char('/') + more->name;
        item.add(std::move(more));
    }
}

VariablesModel::Node* VariablesModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QString VariablesModel::pathOf(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->path : QString();
}

QModelIndex VariablesModel::indexOf(const QString& path) const
{
    // A path no longer in the tree gives a null node and so an invalid index.
    const Node* node = m_byPath.value(path);
    return node ? createIndex(node->row, 0, const_cast<Node*>(node)) : QModelIndex();
}

QModelIndex VariablesModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* p = nodeOf(parent);
    // Only column 0 has children, here and in rowCount, as Qt's tree models do by convention.
    if (row < 0 || column < 0 || column >= 3 || size_t(row) >= p->children.size() ||
        (parent.isValid() && parent.column() != 0))
        return {};
    return createIndex(row, column, p->children[size_t(row)].get());
}

QModelIndex VariablesModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* p = nodeOf(child)->parent;
    // The root is never given an index of its own: top-level rows report an invalid parent, which
    // nodeOf turns back into the root.
    if (!p || p == m_root.get())
        return {};
    return createIndex(p->row, 0, const_cast<Node*>(p));
}

int VariablesModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int VariablesModel::columnCount(const QModelIndex&) const
{
    return 3;
}

QVariant VariablesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node& n = *nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return n.name;
        case 1: return n.mode;
        default: return n.value;
        }
    case Qt::AccessibleDescriptionRole: return n.changed ? QString::fromLatin1(ChangedDescription) : QString();
    case Qt::ToolTipRole: return n.changed && index.column() == 2 ? QStringLiteral("Was %1").arg(n.was) : QVariant();
    case PathRole: return n.path;
    case ChangedRole: return n.changed;
    default: return {};
    }
}

QVariant VariablesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return QStringLiteral("Name");
    case 1: return QStringLiteral("Mode");
    case 2: return QStringLiteral("Value");
    default: return {};
    }
}
