#pragma once

#include "data/models/json_reader.h"
#include "domain/entities/sync_payload.h"

// Readers of what the sync channel receives. They check every member before
// they take it: a value of the wrong kind is a TypeError, a time stamp text
// that is no decimal integer a FormatError. Each item is read where it lies
// in the parsed reply, into the entity of its collection; one of the wrong
// shape keeps why it could not be read, and it alone is skipped.
namespace syncpayload {

// A time stamp is the server's integer, or the text of one ("42"); 1.5,
// "1.5", a bool or nothing is refused.
qint64 readTimestamp(const Json& object, const char* key);

// A collection the map leaves out is empty; a present one must hold the
// arrays "created", "updated" and "deleted". The entries of "deleted"
// become texts.
SyncChangeMap readChangeMap(const Json& value);

// "pulled": {timestamp, changes (required), schemaVersion}.
SyncPulledPayload readPulled(const Json& payload);
// "pushed": {changesApplied (required), and when it is true timestamp,
// schemaVersion, changes and deltaChanges (both optional)}.
SyncPushedPayload readPushed(const Json& payload);

// The same, with a reading error kept in the reply instead of thrown.
SyncReply<SyncPulledPayload> pulledReply(const Json& payload) noexcept;
SyncReply<SyncPushedPayload> pushedReply(const Json& payload) noexcept;

} // namespace syncpayload
