#include "app/features/sync/sync_cubit.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "domain/usecases/sync/first_sync_usecase.h"
#include "domain/usecases/sync/schedule_sync_usecase.h"
#include "domain/usecases/sync/stop_schedule_sync_usecase.h"

#include <QPointer>

#include <stdexcept>

SyncCubit::SyncCubit(ScheduleSyncUseCase& schedule, StopScheduleSyncUseCase& stop,
                     FirstSyncUseCase& firstSync, const Clock& clock, QObject* parent)
    : Cubit(SyncState{}, parent), _schedule(schedule), _stop(stop), _firstSync(firstSync),
      _clock(clock)
{
    // Each stream first yields readyToPull, which equals the initial state.
    auto onStatus = [this](const SyncEvent& event) { _onStatusChanged(event); };
    _scheduleListener = _schedule.status().listen(onStatus);
    _firstSyncListener = _firstSync.status().listen(onStatus);
    auto onPages = [this](const SyncAppliedPages& pages) {
        if (!pages.pageIds.isEmpty())
            Q_EMIT pagesApplied(pages);
    };
    _schedulePages = _schedule.appliedPages().listen(onPages);
    _firstSyncPages = _firstSync.appliedPages().listen(onPages);
}

SyncCubit::~SyncCubit()
{
    _schedule.status().unlisten(_scheduleListener);
    _firstSync.status().unlisten(_firstSyncListener);
    _schedule.appliedPages().unlisten(_schedulePages);
    _firstSync.appliedPages().unlisten(_firstSyncPages);
}

QCoro::Task<void> SyncCubit::scheduleSync(SyncType type, QString userId)
{
    QPointer<SyncCubit> self(this);
    SyncParams params{.userId = userId, .schemaVersion = QString::fromLatin1(kSchemaVersion),
                      .type = type};
    auto starting = _schedule.call(params);
    const DataResponse<SyncTask> result = co_await std::move(starting);
    if (!self)
        co_return;
    if (!result.success || !result.data) {
        SyncState next = state();
        next.status = SyncStatus::error;
        emitState(next);
        co_return;
    }
    // Kept even when the published state stays equal: the stop must reach
    // this schedule, not an earlier one.
    _running = *result.data;
    emitState(SyncState{.status = SyncStatus::disconnected, .lastSyncTime = std::nullopt});
}

void SyncCubit::fistSync(QString userId)
{
    SyncParams params{.userId = userId, .schemaVersion = QString::fromLatin1(kSchemaVersion),
                      .type = SyncType::autoSync};
    fireAndForget(_firstSync.call(params), QStringLiteral("first sync error"));
}

SyncParams SyncCubit::stopParams() const
{
    return SyncParams{.task = _running.task, .socket = _running.socket,
                      .type = SyncType::autoSync};
}

QCoro::Task<void> SyncCubit::stopScheduleSync()
{
    QPointer<SyncCubit> self(this);
    const SyncParams params = stopParams();
    _running = {};
    _firstSync.cancel();
    auto stopping = _stop.call(params);
    co_await std::move(stopping);
    if (!self)
        co_return;
    SyncState next = state();
    next.status = SyncStatus::stopped;
    emitState(next);
}

void SyncCubit::dispose()
{
    const SyncParams params = stopParams();
    _running = {};
    _firstSync.cancel();
    fireAndForget(_stop.call(params), QStringLiteral("sync stop error"));
}

void SyncCubit::_onStatusChanged(const SyncEvent& event)
{
    const bool wasError = state().status == SyncStatus::error;
    emitState(SyncState{.status = event.status, .lastSyncTime = _clock.now()});
    if (event.status != SyncStatus::error)
        return;
    Q_EMIT errorReported(!wasError);
    if (event.failure && event.failure->error) {
        Logger::error(QStringLiteral("sync error"), event.failure->error, event.failure->stackTrace);
    } else {
        Logger::error(QStringLiteral("sync error"),
                      std::make_exception_ptr(std::runtime_error("sync error")),
                      event.failure ? event.failure->stackTrace : std::nullopt);
    }
}
