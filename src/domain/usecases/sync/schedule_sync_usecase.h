#pragma once

#include "core/clock.h"
#include "domain/core/connectivity_check.h"
#include "domain/core/event_stream.h"
#include "domain/core/params.h"
#include "domain/core/scheduler.h"
#include "domain/core/usecase.h"
#include "domain/entities/sync_applied_pages.h"
#include "domain/entities/sync_event.h"
#include "domain/reposities/notebook_reposity.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/profile_reposity.h"
#include "domain/reposities/story_reposity.h"
#include "domain/reposities/sync_reposity.h"

#include <functional>

// Keeps the local items and the account in step after the first sync: every
// other tick of the schedule pulls, applies, pushes and applies the
// acknowledgement. The user's current sync log is the only lock between
// ticks and replies.
class ScheduleSyncUseCase : public UseCase<SyncTask, SyncParams> {
  public:
    static constexpr const char* kCron = "*/5 * * * * *";

    ScheduleSyncUseCase(SyncReposity& syncs, NotebookReposity& notebooks, StoryReposity& stories,
                        PageReposity& pages, ProfileReposity& profiles, Scheduler& scheduler,
                        ConnectivityCheck isConnected);
    ~ScheduleSyncUseCase() override;

    QCoro::Task<DataResponse<SyncTask>> call(SyncParams params) override;

    EventStream<SyncEvent>& status() { return _status; }
    // After every applied reply that changed stored pages.
    EventStream<SyncAppliedPages>& appliedPages() { return _appliedPages; }
    // Awaited before the local changes are read for a push and before a reply
    // is applied, so that a pending save of the open page reaches the store
    // first.
    void setBeforeSyncStep(std::function<QCoro::Task<void>()> flush)
    {
        _beforeSyncStep = std::move(flush);
    }

  private:
    SyncReposity& _syncs;
    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
    ProfileReposity& _profiles;
    Scheduler& _scheduler;
    ConnectivityCheck _isConnected;
    EventStream<SyncEvent> _status{SyncEvent{SyncStatus::readyToPull, std::nullopt}};
    EventStream<SyncAppliedPages> _appliedPages;
    std::function<QCoro::Task<void>()> _beforeSyncStep;
    SyncTask _current;
};
