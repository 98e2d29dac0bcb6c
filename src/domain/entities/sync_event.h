#pragma once

#include "domain/core/enums.h"
#include "domain/core/failure.h"

#include <optional>

// One event on the sync engine's status stream.
struct SyncEvent {
    SyncStatus status = SyncStatus::disconnected;
    std::optional<Failure> failure;
};
