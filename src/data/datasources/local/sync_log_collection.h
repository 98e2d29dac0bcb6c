#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/sync_log_model.h"

template <> struct CollectionSchema<SyncLogModel> {
    static constexpr const char* table = "SyncLog";
    static constexpr Column columns[] = {
        {"created", "INTEGER"},
        {"currentSchemaVersion", "TEXT"},
        {"enableSchemaVersion", "TEXT"},
        {"id", "TEXT"},
        {"lastPulledAt", "INTEGER"},
        {"lastSyncedSchemaVersion", "TEXT"},
        {"message", "TEXT"},
        {"status", "INTEGER"},
        {"timestamp", "INTEGER"},
        {"updated", "INTEGER"},
        {"user", "TEXT"},
    };
    static constexpr const char* indexes[] = {
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "SyncLog_id" ON "SyncLog" ("id"))",
        R"(CREATE INDEX IF NOT EXISTS "SyncLog_user" ON "SyncLog" ("user"))",
    };
    static void bind(QSqlQuery& q, const SyncLogModel& m);
    static SyncLogModel read(const sql::Row& q);
};

extern template class Collection<SyncLogModel>;

class SyncLogCollection : public Collection<SyncLogModel> {
  public:
    using Collection::Collection;

    QList<SyncLogModel> ofUser(const QString& userId) const;
    // The user's newest record that has pulled (lastPulledAt > 0): the current cycle.
    std::optional<SyncLogModel> currentOfUser(const QString& userId) const;
    // The user's record of a finished first sync (lastPulledAt 0, status finished).
    std::optional<SyncLogModel> finishedFirstSyncOfUser(const QString& userId) const;
};
