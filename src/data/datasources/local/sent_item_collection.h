#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/sent_item_model.h"

template <> struct CollectionSchema<SentItemModel> {
    static constexpr const char* table = "SentItem";
    static const std::span<const Field<SentItemModel>> fields;
    static constexpr const char* indexes[] = {
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "SentItem_id" ON "SentItem" ("id"))",
    };
};

extern template class Collection<SentItemModel>;

// What this machine last sent of its items, by the kind of item (the table
// name of its collection).
class SentItemCollection : public Collection<SentItemModel> {
  public:
    using Collection::Collection;

    // The copies kept for the item; empty when none is.
    QString copiesOf(const QString& kind, const QString& itemId) const;
    // Within the caller's write transaction; empty copies forget the item.
    void keep(const QString& kind, const QString& itemId, const QString& copies);
    // Within the caller's write transaction.
    void forget(const QString& kind, const QStringList& itemIds);
};
