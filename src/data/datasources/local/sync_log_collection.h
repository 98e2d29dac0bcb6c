#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/sync_log_model.h"

template <> struct CollectionSchema<SyncLogModel> {
    static constexpr const char* table = "SyncLog";
    static const std::span<const Field<SyncLogModel>> fields;
    static constexpr const char* indexes[] = {
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "SyncLog_id" ON "SyncLog" ("id"))",
        R"(CREATE INDEX IF NOT EXISTS "SyncLog_user" ON "SyncLog" ("user"))",
    };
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
    // Writes what a cycle's step changes of its log (status, message, updated,
    // timestamp and the three schema versions), and when it was made and
    // where it pulls from (a cycle at rest opens the next in its place), into
    // the record with the model's key, and nothing else: the record's id and
    // user, and so their indexes, stay as they are, and the step writes one
    // page of the file, not three. False when no record has the key.
    bool storeProgress(const SyncLogModel& log);
};
