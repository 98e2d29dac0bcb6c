#pragma once

#include "core/clock.h"
#include "core/date_time.h"
#include "domain/core/enums.h"
#include "domain/core/params.h"
#include "domain/entities/sync_applied_pages.h"
#include "domain/entities/sync_event.h"
#include "domain/entities/sync_task.h"
#include "platform/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class FirstSyncUseCase;
class ScheduleSyncUseCase;
class StopScheduleSyncUseCase;

// The engine's status as the views show it. Two states are equal when their
// statuses are: the time moves only with the status.
struct SyncState {
    SyncStatus status = SyncStatus::readyToPull;
    // When the last published status came from the engine (local clock).
    std::optional<DateTime> lastSyncTime;

    bool operator==(const SyncState& other) const { return status == other.status; }
};

// The app-wide holder of the sync engine: starts and stops the schedule,
// starts the first sync and publishes the engines' status. The running
// schedule's job and socket are kept here, outside the published state, so
// that a stop always reaches the schedule that actually runs.
class SyncCubit : public Cubit<SyncState> {
    Q_OBJECT
  public:
    static constexpr const char* kSchemaVersion = "1.0.0";

    SyncCubit(ScheduleSyncUseCase& schedule, StopScheduleSyncUseCase& stop,
              FirstSyncUseCase& firstSync, const Clock& clock = Clock::system(),
              QObject* parent = nullptr);
    ~SyncCubit() override;

    QCoro::Task<void> scheduleSync(SyncType type, QString userId);
    // Starts the first sync and does not wait for it.
    void fistSync(QString userId);
    QCoro::Task<void> stopScheduleSync();
    // Stops the schedule without waiting; for the window's teardown.
    void dispose();

    // The running schedule, if any (for tests and the teardown).
    const SyncTask& running() const { return _running; }
    // Whether the sync is in a run of failures to reach the service (no
    // answer at all, not a refusal), from the first such failure until a
    // cycle gets through again, a failure of another kind comes or the
    // schedule stops. Its failures are told once, not one by one.
    bool failsToReach() const { return _unreachable; }

  signals:
    // A pull or an acknowledgement changed stored pages; the screen that shows
    // one of them reloads it.
    void pagesApplied(const SyncAppliedPages& pages);
    // A reply changed stored items: all it changed, for the trees and lists
    // that show them.
    void itemsApplied(const SyncAppliedPages& items);
    // Every error event of either engine; `published` is false for one that
    // came while the status was error already, which publishes no state.
    void errorReported(bool published);
    // The first failure to reach the service after the sync last got
    // through, and the first cycle that gets through after such failures.
    void serviceUnreachable();
    void serviceReachedAgain();

  private:
    void _onStatusChanged(const SyncEvent& event);
    void _logError(const SyncEvent& event);
    SyncParams stopParams() const;

    ScheduleSyncUseCase& _schedule;
    StopScheduleSyncUseCase& _stop;
    FirstSyncUseCase& _firstSync;
    const Clock& _clock;
    SyncTask _running;
    // Counts the starts and stops of the schedule: a start whose result
    // comes after a newer start or a stop is stopped on arrival.
    int _scheduleCalls = 0;
    // An error event without a failure (the channel could not connect) is
    // reported once per outage, until the account answered again; each one
    // is still logged.
    bool _connectErrorReported = false;
    bool _unreachable = false;
    // From a stop to the next start: what a step of the stopped schedule
    // still reports is not the state any more.
    bool _scheduleStopped = false;
    int _scheduleListener = 0;
    int _firstSyncListener = 0;
    int _schedulePages = 0;
    int _firstSyncPages = 0;
    int _scheduleItems = 0;
    int _firstSyncItems = 0;
};
