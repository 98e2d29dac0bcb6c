#pragma once

#include "domain/entities/sync_task.h"

#include <QString>

#include <functional>
#include <memory>

// Runs a step at every time a cron expression of six fields (seconds first)
// matches, until its job is cancelled. A tick is not awaited: the step starts
// whatever the previous one is doing.
class Scheduler {
  public:
    virtual ~Scheduler() = default;
    // Throws a FormatError for an expression it cannot read.
    virtual std::shared_ptr<ScheduledJob> schedule(const QString& expression,
                                                   std::function<void()> onTick) = 0;
};
