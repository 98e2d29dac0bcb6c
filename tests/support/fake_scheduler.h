#pragma once

// A scheduler whose jobs tick only when the test says so, as the clock
// reaching a planned time would: no test of the sync waits on the clock.

#include "domain/core/scheduler.h"

#include <memory>
#include <vector>

namespace testsupport {

class FakeScheduler final : public Scheduler {
  public:
    struct Job final : ScheduledJob {
        QString expression;
        std::function<void()> onTick;
        bool cancelled = false;
        void cancel() override { cancelled = true; }
    };
    std::vector<std::shared_ptr<Job>> jobs;

    std::shared_ptr<ScheduledJob> schedule(const QString& expression,
                                           std::function<void()> onTick) override
    {
        auto job = std::make_shared<Job>();
        job->expression = expression;
        job->onTick = std::move(onTick);
        jobs.push_back(job);
        return job;
    }
    // Fires every job that was not cancelled, as the clock reaching a
    // planned time would.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            const auto all = jobs;
            for (const auto& job : all)
                if (!job->cancelled) {
                    auto step = job->onTick;
                    step();
                }
        }
    }
    int active() const
    {
        int n = 0;
        for (const auto& job : jobs)
            n += job->cancelled ? 0 : 1;
        return n;
    }
};

} // namespace testsupport
