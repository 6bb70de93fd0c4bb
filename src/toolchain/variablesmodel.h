// The Variables as an item model, apart from its view: the names of one
// call (Name, Mode, Value), rows and structures opening into their
// elements and fields, long rows in pages. Each row has a path (the call,
// counted from the outside in, then the names down to it) by which a value
// is compared with the last stop's, and by which a view keeps open what the
// user opened.
#pragma once

#include "text/monitorcalls.h"

#include <QAbstractItemModel>
#include <QHash>
#include <memory>
#include <vector>

class VariablesModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // Elements of a row under one item; more go in pages of this many.
    static constexpr int PageSize = 100;
    // What a changed value's row says to a screen reader.
    static constexpr char ChangedDescription[] = "changed since the last stop";
    enum Role {
        PathRole = Qt::UserRole + 1,
        ChangedRole,  // bool: the view marks it (the model has no fonts or colours)
    };

    explicit VariablesModel(QObject* parent = nullptr);
    ~VariablesModel() override;

    // A new stop's calls: values that differ from the last stop's, by
    // path, are marked. Shows the innermost call.
    void setCalls(const MonitorCalls& calls);
    // Shows the names of one call of the last stop.
    void showCall(int call);
    int shownCall() const { return m_shown; }
    // Nothing to show, nothing to compare with.
    void clear();

    QString pathOf(const QModelIndex& index) const;
    // The row with that path in the call shown; invalid when there is none.
    QModelIndex indexOf(const QString& path) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Node;
    void build();
    void addValue(Node& parent, const MonitorValue& value, const QString& path);
    void addChildren(Node& item, const MonitorValue& value, const QString& path);
    Node* nodeOf(const QModelIndex& index) const;
    QString callPath(int call) const;
    void remember(const QList<MonitorValue>& values, const QString& path, QHash<QString, QString>& into) const;

    MonitorCalls m_calls;
    int m_shown = -1;
    std::unique_ptr<Node> m_root;
    QHash<QString, QString> m_before;  // the last stop's values by path
    QHash<QString, QString> m_now;     // this stop's
    QHash<QString, const Node*> m_byPath;
};
