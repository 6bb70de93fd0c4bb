// The texts of a list widget's rows, top to bottom.
#pragma once

#include <QListWidget>
#include <QStringList>

inline QStringList listRows(const QListWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}
