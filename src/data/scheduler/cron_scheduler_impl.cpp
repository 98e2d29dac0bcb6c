/*
 * Adapts the cron layer to the domain's Scheduler, wrapping each scheduled CronJob in a
 * ScheduledJob that shares its ownership and forwards cancel to it.
 */
#include "data/scheduler/cron_scheduler_impl.h"

#include "domain/core/errors.h"

namespace {

class CronScheduledJob final : public ScheduledJob {
  public:
    explicit CronScheduledJob(std::shared_ptr<CronJob> job) : _job(std::move(job)) {}
    void cancel() override { _job->cancel(); }

  private:
    std::shared_ptr<CronJob> _job;
};

} // namespace

CronSchedulerImpl::CronSchedulerImpl(CronScheduler scheduler) : _scheduler(std::move(scheduler)) {}

std::shared_ptr<ScheduledJob> CronSchedulerImpl::schedule(const QString& expression,
                                                          std::function<void()> onTick)
{
    try {
        return std::make_shared<CronScheduledJob>(
            _scheduler.schedule(expression, std::move(onTick)));
    } catch (const CronExpression::FormatError& e) {
        // Rethrown as the domain's own error with the same text, so callers need not know the cron
        // layer's type.
        throw FormatError(QString::fromUtf8(e.what()));
    }
}
