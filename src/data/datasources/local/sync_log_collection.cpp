#include "data/datasources/local/sync_log_collection.h"

#include "data/datasources/local/collection_impl.h"

void CollectionSchema<SyncLogModel>::bind(QSqlQuery& q, const SyncLogModel& m)
{
    sql::bind(q, sql::dateValue(m.created));
    sql::bind(q, m.currentSchemaVersion);
    sql::bind(q, m.enableSchemaVersion);
    sql::bind(q, m.id);
    sql::bind(q, m.lastPulledAt);
    sql::bind(q, m.lastSyncedSchemaVersion);
    sql::bind(q, sql::optionalTextValue(m.message));
    sql::bind(q, m.status);
    sql::bind(q, sql::optionalIntegerValue(m.timestamp));
    sql::bind(q, sql::dateValue(m.updated));
    sql::bind(q, UserModelConverter::toStored(m.user));
}

SyncLogModel CollectionSchema<SyncLogModel>::read(const sql::Row& q)
{
    SyncLogModel m;
    m.localKey = sql::integer(q, 0);
    m.created = sql::date(q, 1);
    m.currentSchemaVersion = sql::text(q, 2);
    m.enableSchemaVersion = sql::text(q, 3);
    m.id = sql::text(q, 4);
    m.lastPulledAt = sql::integer(q, 5);
    m.lastSyncedSchemaVersion = sql::text(q, 6);
    m.message = sql::optionalText(q, 7);
    // Checked against the SyncStatus values when the entity is made.
    m.status = sql::integer32(q, 8);
    m.timestamp = sql::optionalInteger(q, 9);
    m.updated = sql::date(q, 10);
    m.user = UserModelConverter::fromStored(sql::text(q, 11));
    return m;
}

template class Collection<SyncLogModel>;

QList<SyncLogModel> SyncLogCollection::ofUser(const QString& userId) const
{
    return select(QStringLiteral(R"(WHERE "user" = ?)"), {userId});
}

std::optional<SyncLogModel> SyncLogCollection::currentOfUser(const QString& userId) const
{
    return selectFirst(QStringLiteral(R"(WHERE "user" = ? AND "lastPulledAt" > 0 )"
                                      R"(ORDER BY "created" DESC, "localKey" DESC)"),
                       {userId});
}

std::optional<SyncLogModel> SyncLogCollection::finishedFirstSyncOfUser(const QString& userId) const
{
    return selectFirst(
        QStringLiteral(R"(WHERE "user" = ? AND "lastPulledAt" = 0 AND "status" = ?)"),
        {userId, enumIndex(SyncStatus::finished)});
}
