#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The local changes of one collection that one push sends.
template <typename T> struct SyncChange {
    QList<T> updated;
    QList<T> created;
    QStringList deletedIds;

    bool isEmpty() const { return updated.isEmpty() && created.isEmpty() && deletedIds.isEmpty(); }
};
