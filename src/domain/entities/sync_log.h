/*
 * Holds the record of a user's sync progress, comparable and hashable by value.
 */
#pragma once

#include "domain/core/enums.h"
#include "domain/entities/user.h"

#include <QString>

#include <optional>

// Where one sync cycle of a user stands.
struct SyncLog {
    SyncStatus status = SyncStatus::readyToPull;
    QString id;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    std::optional<User> user;
    std::optional<QString> message;
    QString currentSchemaVersion;
    QString lastSyncedSchemaVersion;
    QString enableSchemaVersion;
    qint64 lastPulledAt = 0;
    std::optional<qint64> timestamp;

    // Compares every field, so two logs with the same id that differ only in updated or message
    // are unequal.
    bool operator==(const SyncLog&) const = default;
    QString toString() const;
};

size_t qHash(const SyncLog& log, size_t seed = 0);
