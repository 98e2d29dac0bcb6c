#pragma once

#include "domain/core/event_stream.h"
#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/entities/sync_applied_pages.h"
#include "domain/entities/sync_event.h"
#include "domain/reposities/notebook_reposity.h"
#include "domain/reposities/page_reposity.h"
#include "domain/reposities/profile_reposity.h"
#include "domain/reposities/story_reposity.h"
#include "domain/reposities/sync_reposity.h"
#include "domain/usecases/sync/sync_steps.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// Downloads the account's whole content in one pull and leaves the two logs
// that mark it synced on this machine. `call` returns once the pull is sent;
// the status stream tells the rest, for every first sync of the run.
class FirstSyncUseCase : public UseCase<NoData, SyncParams> {
  public:
    // The download is applied in longer slices than a scheduled pull: no one
    // types while it runs, and each slice's commit costs the same.
    static constexpr int kDownloadSliceMs = 100;
    // How long the pull waits for its reply: a service that keeps the
    // channel open but never answers fails the first sync then, so that the
    // writer can start it again, as the scheduled sync frees a busy log after
    // its busy ticks.
    static constexpr int kPullTimeoutMs = 60000;

    FirstSyncUseCase(NotebookReposity& notebooks, StoryReposity& stories, PageReposity& pages,
                     SyncReposity& syncs, ProfileReposity& profiles);
    ~FirstSyncUseCase() override;

    QCoro::Task<DataResponse<NoData>> call(SyncParams params) override;

    EventStream<SyncEvent>& status() { return _status; }
    EventStream<SyncAppliedPages>& appliedPages() { return _appliedPages; }
    EventStream<SyncAppliedPages>& appliedItems() { return _appliedItems; }
    void setBeforeSyncStep(std::function<QCoro::Task<void>()> flush)
    {
        _beforeSyncStep = std::move(flush);
    }
    // The wait that hands the event loop back between the slices of the
    // download's apply; a timer unless set (tests wait not at all).
    void setWait(syncsteps::Wait wait) { _wait = std::move(wait); }
    void setSliceTime(int milliseconds) { _sliceMs = milliseconds; }
    void setPullTimeout(int milliseconds) { _pullTimeout.setInterval(milliseconds); }
    // Ends a first sync under way (a sign-out, the window's teardown): its
    // socket is disposed, so none of its replies is applied any more.
    void cancel()
    {
        _pullTimeout.stop();
        _attempt.reset();
        if (auto socket = std::exchange(_socket, nullptr))
            socket->dispose();
    }

  private:
    // One first sync, from its call to its end: the first log, and whether
    // the one reply it waits for has been taken.
    struct Attempt;

    bool _isCurrent(const std::shared_ptr<Attempt>& attempt) const;
    QCoro::Task<void> _pull(std::shared_ptr<Attempt> attempt);
    QCoro::Task<void> _onPulled(std::shared_ptr<Attempt> attempt,
                                SyncReply<SyncPulledPayload> reply);
    // The current attempt's pull had no reply in time.
    void _pullTimedOut();

    NotebookReposity& _notebooks;
    StoryReposity& _stories;
    PageReposity& _pages;
    SyncReposity& _syncs;
    ProfileReposity& _profiles;
    EventStream<SyncEvent> _status{SyncEvent{SyncStatus::readyToPull, std::nullopt}};
    syncsteps::StatusReport _report{_syncs, _status};
    EventStream<SyncAppliedPages> _appliedPages;
    EventStream<SyncAppliedPages> _appliedItems;
    std::function<QCoro::Task<void>()> _beforeSyncStep;
    syncsteps::Wait _wait = syncsteps::timerWait();
    int _sliceMs = kDownloadSliceMs;
    std::shared_ptr<SyncSocket> _socket;
    std::shared_ptr<Attempt> _attempt;
    QTimer _pullTimeout;
    // Watched by the steps that may resume after the engine has gone.
    syncsteps::Lifetime _lifetime;
};
