/*
 * Ties each sync log field to its column and adds reads by user and a partial update to the
 * generic collection. The reads hand the shared select code a WHERE tail and its bound values, and
 * get models built through the field table. The update bypasses that table with a statement of its
 * own, so a new field that changes during a cycle has to be added in both places.
 */
#include "data/datasources/local/sync_log_collection.h"

#include "data/datasources/local/collection_impl.h"

namespace {

using M = SyncLogModel;

constexpr Field<M> kFields[] = {
    field::date<&M::created>("created"),
    field::text<&M::currentSchemaVersion>("currentSchemaVersion"),
    field::text<&M::enableSchemaVersion>("enableSchemaVersion"),
    field::text<&M::id>("id"),
    field::integer<&M::lastPulledAt>("lastPulledAt"),
    field::text<&M::lastSyncedSchemaVersion>("lastSyncedSchemaVersion"),
    field::optionalText<&M::message>("message"),
    // Checked against the SyncStatus values when the entity is made.
    field::integer32<&M::status>("status"),
    field::optionalInteger<&M::timestamp>("timestamp"),
    field::date<&M::updated>("updated"),
    field::reference<&M::user, UserModelConverter>("user"),
};

} // namespace

const std::span<const Field<SyncLogModel>> CollectionSchema<SyncLogModel>::fields = kFields;

template class Collection<SyncLogModel>;

QList<SyncLogModel> SyncLogCollection::ofUser(const QString& userId) const
{
    return select(QStringLiteral(R"(WHERE "user" = ?)"), {userId});
}

std::optional<SyncLogModel> SyncLogCollection::currentOfUser(const QString& userId) const
{
    // When two records share the same created date, the higher localKey wins, so the choice stays
    // stable.
    return selectFirst(QStringLiteral(R"(WHERE "user" = ? AND "lastPulledAt" > 0 )"
                                      R"(ORDER BY "created" DESC, "localKey" DESC)"),
                       {userId});
}

std::optional<SyncLogModel> SyncLogCollection::finishedFirstSyncOfUser(const QString& userId) const
{
    // The status column holds a number, so the enum value is bound as its index.
    return selectFirst(
        QStringLiteral(R"(WHERE "user" = ? AND "lastPulledAt" = 0 AND "status" = ?)"),
        {userId, enumIndex(SyncStatus::finished)});
}

bool SyncLogCollection::storeProgress(const SyncLogModel& log)
{
    QSqlQuery& q = query(QStringLiteral(
        R"(UPDATE "SyncLog" SET "status" = ?, "message" = ?, "created" = ?, "updated" = ?, )"
        R"("lastPulledAt" = ?, "timestamp" = ?, "currentSchemaVersion" = ?, )"
        R"("enableSchemaVersion" = ?, "lastSyncedSchemaVersion" = ? WHERE "localKey" = ?)"));
    // The binds follow the order of the placeholders: nine values for SET, then the key for WHERE.
    // A column moved in the statement needs its bind moved too.
    sql::bind(q, log.status);
    sql::bind(q, sql::optionalTextValue(log.message));
    sql::bind(q, sql::dateValue(log.created));
    sql::bind(q, sql::dateValue(log.updated));
    sql::bind(q, log.lastPulledAt);
    sql::bind(q, sql::optionalIntegerValue(log.timestamp));
    sql::bind(q, log.currentSchemaVersion);
    sql::bind(q, log.enableSchemaVersion);
    sql::bind(q, log.lastSyncedSchemaVersion);
    // A model without a key binds 0; when no record has that key, no row changes and the result is
    // false.
    sql::bind(q, log.localKey.value_or(0));
    sql::exec(q);
    // Qt gives the row count only while the query is active, so it is read before the release.
    const bool stored = q.numRowsAffected() > 0;
    sql::release(q);
    return stored;
}
