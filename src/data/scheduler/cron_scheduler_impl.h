#pragma once

#include "domain/core/scheduler.h"
#include "platform/cron/cron_scheduler.h"

// The domain's scheduler on the cron layer: six-field expressions, ticks on
// precise single-shot timers planned from the previous planned time.
class CronSchedulerImpl : public Scheduler {
  public:
    // The default is the system clock and precise QTimers; tests hand in
    // their own scheduler.
    explicit CronSchedulerImpl(CronScheduler scheduler = CronScheduler());

    // A FormatError for an expression the cron layer cannot read. Dropping
    // the job cancels it.
    std::shared_ptr<ScheduledJob> schedule(const QString& expression,
                                           std::function<void()> onTick) override;

  private:
    CronScheduler _scheduler;
};
