#pragma once

#include "core/date_time.h"
#include "data/datasources/local/removed_item_collection.h"
#include "data/models/json_reader.h"
#include "data/models/user_model.h"
#include "domain/core/data_response.h"
#include "domain/core/enums.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// What the story and notebook repositories do alike, over their own model and
// collection. The callers run the writes inside their write transaction.
namespace writingreposity {

// The lookup of one item: success true, no data when it is not stored.
template <typename Model>
auto found(const std::optional<Model>& record) -> DataResponse<decltype(record->toEntity())>
{
    if (!record)
        return {.success = true};
    return {.success = true, .data = record->toEntity()};
}

// The items of the sync channel's JSON objects, in order; a TypeError for an
// element that is not an object.
template <typename Model>
auto fromJsonList(const QList<QByteArray>& objects, const char* record)
    -> QList<decltype(Model{}.toEntity())>
{
    QList<decltype(Model{}.toEntity())> items;
    items.reserve(objects.size());
    for (const QByteArray& text : objects) {
        const Json value = json::parse(text);
        json::requireObject(value, record);
        items.append(Model::fromJson(value).toEntity());
    }
    return items;
}

template <typename Model> QStringList idsOf(const QList<Model>& records)
{
    QStringList ids;
    ids.reserve(records.size());
    for (const Model& m : records)
        ids.append(m.id);
    return ids;
}

// Deletes the stored records among `ids`, softly (into the recycle bin, to be
// pushed as deleted) or for good; answers the ids of those deleted. A record
// deleted for good leaves its id in `removed`, so that the deletion still
// reaches the account with the next push, unless the account has it deleted
// already (a record in the bin whose deletion it acknowledged or sent).
template <typename Collection>
QStringList deleteStored(Collection& collection, RemovedItemCollection& removed,
                         const QStringList& ids, bool isSoftDelete, DateTime now)
{
    QStringList done;
    if (!isSoftDelete) {
        const QString kind = QString::fromLatin1(Collection::Schema::table);
        for (const auto& record : collection.getAllById(ids)) {
            if (!record || !collection.deleteById(record->id))
                continue;
            const bool deletedThere =
                record->status == -1 && record->syncStatus == SyncItemStatus::synced;
            if (!deletedThere)
                removed.keep(kind, record->id, UserModelConverter::toStored(record->author));
            done.append(record->id);
        }
        return done;
    }
    for (auto& record : collection.getAllById(ids)) {
        if (!record)
            continue;
        record->syncStatus = SyncItemStatus::deleted;
        record->status = -1;
        record->updated = now;
        if (collection.put(*record) > 0)
            done.append(record->id);
    }
    return done;
}

} // namespace writingreposity
