#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/removed_item_model.h"

#include <QSet>

template <> struct CollectionSchema<RemovedItemModel> {
    static constexpr const char* table = "RemovedItem";
    static const std::span<const Field<RemovedItemModel>> fields;
    static constexpr const char* indexes[] = {
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "RemovedItem_id" ON "RemovedItem" ("id"))",
        R"(CREATE INDEX IF NOT EXISTS "RemovedItem_author" ON "RemovedItem" ("kind", "author"))",
    };
};

extern template class Collection<RemovedItemModel>;

// The ids of the items removed here for good whose deletion the account has
// not acknowledged yet, by the kind of item (the table name of its
// collection).
class RemovedItemCollection : public Collection<RemovedItemModel> {
  public:
    using Collection::Collection;

    // Within the caller's write transaction; an id kept already stays one
    // record.
    void keep(const QString& kind, const QString& itemId, const QString& author);
    // The author's removed ids of the kind, in the order they were removed.
    QStringList idsOf(const QString& kind, const QString& author) const;
    // Every removed id of the kind, whoever the author.
    QSet<QString> idsOfKind(const QString& kind) const;
    // Within the caller's write transaction.
    void forget(const QString& kind, const QStringList& itemIds);
};
