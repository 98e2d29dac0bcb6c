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
#include "domain/usecases/sync/sync_steps.h"

#include <QSet>

#include <functional>
#include <memory>

// Keeps the local items and the account in step after the first sync: every
// other tick of the schedule pulls, applies, pushes and applies the
// acknowledgement. The user's current sync log is the only lock between
// ticks and replies.
class ScheduleSyncUseCase : public UseCase<SyncTask, SyncParams> {
  public:
    static constexpr const char* kCron = "*/5 * * * * *";
    // Ticks that find the log busy before it is set back to readyToPull.
    static constexpr int kBusyTickLimit = 5;
    // Between the stored readyToPush and the push, and between the stored
    // finished and its event.
    static constexpr int kStepWaitMs = 300;
    using Wait = std::function<QCoro::Task<void>(int milliseconds)>;

    ScheduleSyncUseCase(SyncReposity& syncs, NotebookReposity& notebooks, StoryReposity& stories,
                        PageReposity& pages, ProfileReposity& profiles, Scheduler& scheduler,
                        ConnectivityCheck isConnected);
    ~ScheduleSyncUseCase() override;

    QCoro::Task<DataResponse<SyncTask>> call(SyncParams params) override;

    EventStream<SyncEvent>& status() { return _status; }
    // After every applied reply that changed stored pages.
    EventStream<SyncAppliedPages>& appliedPages() { return _appliedPages; }
    // After every applied reply that changed stored items, all it changed:
    // for the views that list items.
    EventStream<SyncAppliedPages>& appliedItems() { return _appliedItems; }
    // Awaited before the local changes are read for a push and before a reply
    // is applied, so that a pending save of the open page reaches the store
    // first.
    void setBeforeSyncStep(std::function<QCoro::Task<void>()> flush)
    {
        _beforeSyncStep = std::move(flush);
    }
    // The pages whose newest text the store refuses to hold (the disk is
    // full, say): their stored text is older than the one the writer sees,
    // and the account may already have the newer one, so the push leaves
    // them for a cycle after the store has taken it.
    void setHeldBackPages(std::function<QSet<QString>()> heldBack)
    {
        _heldBackPages = std::move(heldBack);
    }
    // The engine's fixed waits; a timer unless set (the app scales them with
    // its table of delays, tests wait not at all).
    void setWait(Wait wait) { _wait = std::move(wait); }
    // The time of one slice of a reply's apply (tests take one slice per
    // reply, or one item per slice).
    void setSliceTime(int milliseconds) { _sliceMs = milliseconds; }

  private:
    // One schedule, from a successful call to the next call or a stop: its
    // parameters, job and socket, and what it sent and handled, so that a
    // reply is taken once and only while its step is waiting for it.
    struct Run;
    class RunJob;

    bool _isCurrent(const std::shared_ptr<Run>& run) const;
    void _end(const std::shared_ptr<Run>& run);
    // The slices of one reply's apply for this run.
    syncsteps::Slices _slicesFor(const std::shared_ptr<Run>& run);
    QCoro::Task<void> _resume(QString userId);
    QCoro::Task<void> _scheduledJob(std::shared_ptr<Run> run);
    QCoro::Task<void> _pull(std::shared_ptr<Run> run);
    QCoro::Task<void> _onPulled(std::shared_ptr<Run> run, SyncReply<SyncPulledPayload> reply);
    QCoro::Task<void> _push(std::shared_ptr<Run> run);
    QCoro::Task<void> _onPushed(std::shared_ptr<Run> run, SyncReply<SyncPushedPayload> reply);

    SyncReposity& _syncs;
    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
    ProfileReposity& _profiles;
    Scheduler& _scheduler;
    ConnectivityCheck _isConnected;
    EventStream<SyncEvent> _status{SyncEvent{SyncStatus::readyToPull, std::nullopt}};
    syncsteps::StatusReport _report{_syncs, _status};
    EventStream<SyncAppliedPages> _appliedPages;
    EventStream<SyncAppliedPages> _appliedItems;
    std::function<QCoro::Task<void>()> _beforeSyncStep;
    std::function<QSet<QString>()> _heldBackPages;
    Wait _wait;
    int _sliceMs = syncsteps::Slices::kSliceMs;
    std::shared_ptr<Run> _run;
    // Shared by every cycle of the run.
    int _stuckTicks = 0;
    // Counts the calls: of two that connect at once, the later one runs.
    int _calls = 0;
    // Watched by the steps that may resume after the engine has gone.
    syncsteps::Lifetime _lifetime;
};
