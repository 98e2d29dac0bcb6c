#pragma once

#include <QList>

// The entities of a list of stored records, in order.
template <typename Model>
auto toEntities(const QList<Model>& records) -> QList<decltype(records.first().toEntity())>
{
    QList<decltype(records.first().toEntity())> out;
    out.reserve(records.size());
    for (const Model& m : records)
        out.append(m.toEntity());
    return out;
}
