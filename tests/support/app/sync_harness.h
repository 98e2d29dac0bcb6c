#pragma once

// The sync state holder over the real use-case objects, with the engine's
// work played by the test: a start of the schedule or of a first sync is
// recorded and answered at once, and the test drives the status by adding
// events to the use cases' own streams.

#include "app/features/sync/sync_cubit.h"
#include "domain/core/scheduler.h"
#include "domain/usecases/sync/first_sync_usecase.h"
#include "domain/usecases/sync/schedule_sync_usecase.h"
#include "domain/usecases/sync/stop_schedule_sync_usecase.h"

#include <QStringList>

#include <memory>

namespace testsupport {

class RecordingJob final : public ScheduledJob {
  public:
    bool cancelled = false;
    void cancel() override { cancelled = true; }
};

class RecordingSocket final : public SyncSocket {
  public:
    bool disposed = false;
    void dispose() override { disposed = true; }
    void onConnectError(std::function<void(QString, bool)>) override {}
    void onConnectTimeout(std::function<void()>) override {}
    void onDisconnect(std::function<void(QString)>) override {}
};

class NoScheduler final : public Scheduler {
  public:
    std::shared_ptr<ScheduledJob> schedule(const QString&, std::function<void()>) override
    {
        return std::make_shared<RecordingJob>();
    }
};

// Each start answers a fresh job and socket, kept for the test to look at.
class RecordingSchedule final : public ScheduleSyncUseCase {
  public:
    using ScheduleSyncUseCase::ScheduleSyncUseCase;
    QStringList starts;
    bool fails = false;
    std::shared_ptr<RecordingJob> lastJob;
    std::shared_ptr<RecordingSocket> lastSocket;

    QCoro::Task<DataResponse<SyncTask>> call(SyncParams params) override
    {
        starts << params.userId;
        if (fails)
            co_return DataResponse<SyncTask>{.success = false};
        lastJob = std::make_shared<RecordingJob>();
        lastSocket = std::make_shared<RecordingSocket>();
        co_return DataResponse<SyncTask>{.success = true,
                                         .data = SyncTask{.socket = lastSocket, .task = lastJob}};
    }
};

class RecordingFirstSync final : public FirstSyncUseCase {
  public:
    using FirstSyncUseCase::FirstSyncUseCase;
    QStringList starts;

    QCoro::Task<DataResponse<NoData>> call(SyncParams params) override
    {
        starts << params.userId;
        co_return DataResponse<NoData>{.success = true};
    }
};

struct SyncHarness {
    NoScheduler scheduler;
    RecordingSchedule schedule;
    StopScheduleSyncUseCase stop;
    RecordingFirstSync firstSync;
    SyncCubit cubit;

    SyncHarness(NotebookReposity& notebooks, StoryReposity& stories, PageReposity& pages,
                SyncReposity& syncs, ProfileReposity& profiles, const Clock& clock)
        : schedule(syncs, notebooks, stories, pages, profiles, scheduler,
                   [this]() -> QCoro::Task<bool> { co_return online; }),
          stop(syncs), firstSync(notebooks, stories, pages, syncs, profiles),
          cubit(schedule, stop, firstSync, clock)
    {
    }

    bool online = true;

    void status(SyncStatus status) { schedule.status().add(SyncEvent{status, std::nullopt}); }
    void firstSyncStatus(SyncStatus status)
    {
        firstSync.status().add(SyncEvent{status, std::nullopt});
    }
};

} // namespace testsupport
