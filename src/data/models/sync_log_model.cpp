/*
 * Converts a sync log between its stored model and the domain entity, field by field. The status
 * is stored as an enum index and the user through UserModel.
 */
#include "data/models/sync_log_model.h"

SyncLogModel SyncLogModel::fromEntity(const SyncLog& log)
{
    SyncLogModel m;
    m.id = log.id;
    // The stored number is the enum's index, so reordering SyncStatus would change the meaning of
    // logs already stored.
    m.status = enumIndex(log.status);
    m.created = log.created;
    m.updated = log.updated;
    m.message = log.message;
    if (log.user)
        m.user = UserModel::fromEntity(*log.user);
    m.currentSchemaVersion = log.currentSchemaVersion;
    m.lastSyncedSchemaVersion = log.lastSyncedSchemaVersion;
    m.enableSchemaVersion = log.enableSchemaVersion;
    m.lastPulledAt = log.lastPulledAt;
    m.timestamp = log.timestamp;
    return m;
}

SyncLog SyncLogModel::toEntity() const
{
    // The index is checked while the entity is built, so a bad one throws and no partial log is
    // returned.
    return SyncLog{.status = enumFromIndex<SyncStatus>(status),
                   .id = id,
                   .created = created,
                   .updated = updated,
                   .user = user ? std::optional(user->toEntity()) : std::nullopt,
                   .message = message,
                   .currentSchemaVersion = currentSchemaVersion,
                   .lastSyncedSchemaVersion = lastSyncedSchemaVersion,
                   .enableSchemaVersion = enableSchemaVersion,
                   .lastPulledAt = lastPulledAt,
                   .timestamp = timestamp};
}
