/*
 * Remembers a text of copies for each item, under an id built from its kind and item id. Storing
 * an empty text removes the record, so a reader can take an empty answer to mean that nothing is
 * kept. The writing methods rely on the caller's transaction.
 */
#include "data/datasources/local/sent_item_collection.h"

#include "data/datasources/local/collection_impl.h"

namespace {

using M = SentItemModel;

constexpr Field<M> kFields[] = {
    field::text<&M::copies>("copies"),
    field::text<&M::id>("id"),
    field::text<&M::itemId>("itemId"),
    field::text<&M::kind>("kind"),
};

QString recordId(const QString& kind, const QString& itemId)
{
    return kind + QLatin1Char('/') + itemId;
}

} // namespace

const std::span<const Field<SentItemModel>> CollectionSchema<SentItemModel>::fields = kFields;

template class Collection<SentItemModel>;

QString SentItemCollection::copiesOf(const QString& kind, const QString& itemId) const
{
    // A missing record and an empty text look the same to the caller; keep never stores an empty
    // one.
    const std::optional<SentItemModel> record = getById(recordId(kind, itemId));
    return record ? record->copies : QString();
}

void SentItemCollection::keep(const QString& kind, const QString& itemId, const QString& copies)
{
    const QString id = recordId(kind, itemId);
    if (copies.isEmpty()) {
        deleteById(id);
        return;
    }
    // Starts from the stored record where there is one, so its localKey is carried into the put;
    // otherwise from a new record with empty copies.
    SentItemModel record =
        getById(id).value_or(SentItemModel{.id = id, .kind = kind, .itemId = itemId});
    // Spares a write when the stored copies are the same already.
    if (record.copies == copies && record.localKey)
        return;
    record.copies = copies;
    put(record);
}

void SentItemCollection::forget(const QString& kind, const QStringList& itemIds)
{
    for (const QString& itemId : itemIds)
        deleteById(recordId(kind, itemId));
}
