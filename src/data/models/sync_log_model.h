#pragma once

#include "data/models/user_model.h"
#include "domain/entities/sync_log.h"

#include <optional>

// Stored form of a sync log; it has no JSON form.
struct SyncLogModel {
    std::optional<qint64> localKey;
    QString id;
    int status = 0; // the SyncStatus index
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    std::optional<QString> message;
    std::optional<UserModel> user;
    QString currentSchemaVersion;
    QString lastSyncedSchemaVersion;
    QString enableSchemaVersion;
    qint64 lastPulledAt = 0;
    std::optional<qint64> timestamp;

    static SyncLogModel fromEntity(const SyncLog& log);
    // A RangeError when `status` is no SyncStatus index.
    SyncLog toEntity() const;
};
