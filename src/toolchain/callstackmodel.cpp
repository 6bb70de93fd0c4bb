/*
 * Presents a kept copy of the monitor's calls as a flat, read-only list. A new set of calls
 * replaces the old one whole, within a model reset, so indexes a view held before it are no longer
 * valid.
 */
#include "toolchain/callstackmodel.h"

CallStackModel::CallStackModel(QObject* parent) : QAbstractListModel(parent) {}

void CallStackModel::setCalls(const MonitorCalls& calls)
{
    beginResetModel();
    m_calls = calls;
    endResetModel();
}

void CallStackModel::clear()
{
    setCalls({});
}

int CallStackModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_calls.calls.size());
}

QVariant CallStackModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_calls.calls.size() || index.column() != 0)
        return {};
    const MonitorCall& call = m_calls.calls[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return call.title;
    // A line of 0 or less means no known place, so no tip is given.
    case Qt::ToolTipRole: return call.line > 0 ? QStringLiteral("Line %1").arg(call.line) : QString();
    case LineRole: return call.line;
    case ByteOffsetRole: return call.byteOffset;
    default: return {};
    }
}
