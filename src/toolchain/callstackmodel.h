// The Call Stack as an item model, apart from its view: one row a call,
// innermost first, the main program last (or a row for the calls further
// out that the monitor did not list).
#pragma once

#include "text/monitorcalls.h"

#include <QAbstractListModel>

class CallStackModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        LineRole = Qt::UserRole + 1,  // where the call stands: its 1-based line
        ByteOffsetRole,               // and the byte in that line
    };

    explicit CallStackModel(QObject* parent = nullptr);

    void setCalls(const MonitorCalls& calls);
    void clear();
    const MonitorCalls& calls() const { return m_calls; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    MonitorCalls m_calls;
};
