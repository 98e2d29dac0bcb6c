/*
 * Gives a sync log its text form and its hash, both built from the same eleven fields.
 */
#include "domain/entities/sync_log.h"

#include "domain/entities/record_hash.h"
#include "domain/entities/text_form.h"

QString SyncLog::toString() const
{
    return TextForm("SyncLog")
        .field("status", status)
        .field("id", id)
        .field("created", created)
        .field("updated", updated)
        .field("user", user)
        .field("message", message)
        .field("currentSchemaVersion", currentSchemaVersion)
        .field("lastSyncedSchemaVersion", lastSyncedSchemaVersion)
        .field("enableSchemaVersion", enableSchemaVersion)
        .field("lastPulledAt", lastPulledAt)
        .field("timestamp", timestamp)
        .str();
}

// The fields are folded one after another, so their order matters: swapping the values of
// currentSchemaVersion and lastSyncedSchemaVersion counts as a different input.
size_t qHash(const SyncLog& l, size_t seed)
{
    return recordhash::combine("SyncLog", seed, l.status, l.id, l.created, l.updated, l.user,
                               l.message, l.currentSchemaVersion, l.lastSyncedSchemaVersion,
                               l.enableSchemaVersion, l.lastPulledAt, l.timestamp);
}
