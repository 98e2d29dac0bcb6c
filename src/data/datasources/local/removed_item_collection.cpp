/*
 * Keeps a record for each item removed for good, so that its id can still be listed once the item
 * itself is gone. A record's id is built from kind and item id, which lets records be found and
 * deleted without a query of their own. Records stay until forget is called for them.
 */
#include "data/datasources/local/removed_item_collection.h"

#include "data/datasources/local/collection_impl.h"

namespace {

using M = RemovedItemModel;

constexpr Field<M> kFields[] = {
    field::text<&M::author>("author"),
    field::text<&M::id>("id"),
    field::text<&M::itemId>("itemId"),
    field::text<&M::kind>("kind"),
};

// For example, kind "Story" and item "a1" give "Story/a1". Items of different kinds may therefore
// share an id without clashing in the unique index.
QString recordId(const QString& kind, const QString& itemId)
{
    return kind + QLatin1Char('/') + itemId;
}

} // namespace

const std::span<const Field<RemovedItemModel>> CollectionSchema<RemovedItemModel>::fields = kFields;

template class Collection<RemovedItemModel>;

void RemovedItemCollection::keep(const QString& kind, const QString& itemId, const QString& author)
{
    const QString id = recordId(kind, itemId);
    // The first record wins: keeping the same item again under another author leaves the first
    // author and the record's place in the order as they were.
    if (getById(id))
        return;
    RemovedItemModel record{.id = id, .kind = kind, .itemId = itemId, .author = author};
    put(record);
}

QStringList RemovedItemCollection::idsOf(const QString& kind, const QString& author) const
{
    QStringList ids;
    for (const RemovedItemModel& m :
         select(QStringLiteral(R"(WHERE "kind" = ? AND "author" = ? ORDER BY "localKey")"),
                {kind, author}))
        ids.append(m.itemId);
    return ids;
}

QSet<QString> RemovedItemCollection::idsOfKind(const QString& kind) const
{
    QSet<QString> ids;
    for (const RemovedItemModel& m : select(QStringLiteral(R"(WHERE "kind" = ?)"), {kind}))
        ids.insert(m.itemId);
    return ids;
}

void RemovedItemCollection::forget(const QString& kind, const QStringList& itemIds)
{
    // Must build the id just as keep does, or the records would not be found.
    for (const QString& itemId : itemIds)
        deleteById(recordId(kind, itemId));
}
