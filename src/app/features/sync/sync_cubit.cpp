#include "app/features/sync/sync_cubit.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "domain/core/errors.h"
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
    _scheduleListener = _schedule.status().listen([this](const SyncEvent& event) {
        if (!_scheduleStopped)
            _onStatusChanged(event);
    });
    _firstSyncListener =
        _firstSync.status().listen([this](const SyncEvent& event) { _onStatusChanged(event); });
    auto onPages = [this](const SyncAppliedPages& pages) {
        if (!pages.pageIds.isEmpty())
            Q_EMIT pagesApplied(pages);
    };
    _schedulePages = _schedule.appliedPages().listen(onPages);
    _firstSyncPages = _firstSync.appliedPages().listen(onPages);
    auto onItems = [this](const SyncAppliedPages& items) {
        if (!items.isEmpty())
            Q_EMIT itemsApplied(items);
    };
    _scheduleItems = _schedule.appliedItems().listen(onItems);
    _firstSyncItems = _firstSync.appliedItems().listen(onItems);
}

SyncCubit::~SyncCubit()
{
    _schedule.status().unlisten(_scheduleListener);
    _firstSync.status().unlisten(_firstSyncListener);
    _schedule.appliedPages().unlisten(_schedulePages);
    _firstSync.appliedPages().unlisten(_firstSyncPages);
    _schedule.appliedItems().unlisten(_scheduleItems);
    _firstSync.appliedItems().unlisten(_firstSyncItems);
}

QCoro::Task<void> SyncCubit::scheduleSync(SyncType type, QString userId)
{
    QPointer<SyncCubit> self(this);
    // The use cases outlive the holder.
    StopScheduleSyncUseCase& stop = _stop;
    const int call = ++_scheduleCalls;
    _scheduleStopped = false;
    SyncParams params{
        .userId = userId, .schemaVersion = QString::fromLatin1(kSchemaVersion), .type = type};
    auto starting = _schedule.call(params);
    const DataResponse<SyncTask> result = co_await std::move(starting);
    // A start that a newer start or a stop overtook while it connected, or
    // that ends after the holder, is stopped at once: nothing else would.
    if (!self || call != _scheduleCalls) {
        if (result.success && result.data)
            fireAndForget(stop.call(SyncParams{.task = result.data->task,
                                               .socket = result.data->socket,
                                               .type = SyncType::autoSync}),
                          QStringLiteral("sync stop error"));
        co_return;
    }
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
    SyncParams params{.userId = userId,
                      .schemaVersion = QString::fromLatin1(kSchemaVersion),
                      .type = SyncType::autoSync};
    fireAndForget(_firstSync.call(params), QStringLiteral("first sync error"));
}

SyncParams SyncCubit::stopParams() const
{
    return SyncParams{.task = _running.task, .socket = _running.socket, .type = SyncType::autoSync};
}

QCoro::Task<void> SyncCubit::stopScheduleSync()
{
    QPointer<SyncCubit> self(this);
    const SyncParams params = stopParams();
    _running = {};
    ++_scheduleCalls;
    _scheduleStopped = true;
    _unreachable = false;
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
    ++_scheduleCalls;
    _scheduleStopped = true;
    _unreachable = false;
    _firstSync.cancel();
    fireAndForget(_stop.call(params), QStringLiteral("sync stop error"));
}

namespace {

// An error event of a channel that nothing answered.
bool isUnreachable(const SyncEvent& event)
{
    return event.status == SyncStatus::error && event.failure && isUnanswered(event.failure->error);
}

} // namespace

void SyncCubit::_onStatusChanged(const SyncEvent& event)
{
    const bool wasError = state().status == SyncStatus::error;
    // Set before the state goes out, so that its listeners know what it is.
    // A failure of another kind (the service refused, a step failed) ends
    // the run as much as a cycle that gets through, and is told as it comes.
    const bool wasUnreachable = _unreachable;
    if (event.status == SyncStatus::error)
        _unreachable = isUnreachable(event);
    else if (event.status == SyncStatus::finished || event.status == SyncStatus::firstSyncFinished)
        _unreachable = false;
    emitState(SyncState{.status = event.status, .lastSyncTime = _clock.now()});
    if (_unreachable && !wasUnreachable)
        Q_EMIT serviceUnreachable();
    else if (wasUnreachable && !_unreachable && event.status != SyncStatus::error)
        Q_EMIT serviceReachedAgain();
    switch (event.status) {
    case SyncStatus::error:
        Q_EMIT errorReported(!wasError);
        _logError(event);
        break;
    // The account answered: a connect error after this is a new outage.
    case SyncStatus::readyToPush:
    case SyncStatus::pushing:
    case SyncStatus::finished:
    case SyncStatus::firstSyncFinished:
        _connectErrorReported = false;
        break;
    default:
        break;
    }
}

void SyncCubit::_logError(const SyncEvent& event)
{
    const QString message = QStringLiteral("sync error");
    // The channel did not connect: the socket retries on its own and reports
    // each failed attempt.
    const bool connectFailure = !event.failure || isUnreachable(event);
    if (!connectFailure && event.failure->error) {
        Logger::error(message, event.failure->error, event.failure->stackTrace);
        return;
    }
    if (connectFailure) {
        if (_connectErrorReported) {
            Logger::errorWithoutReport(message);
            return;
        }
        _connectErrorReported = true;
    }
    Logger::error(message, std::make_exception_ptr(std::runtime_error("sync error")),
                  event.failure ? event.failure->stackTrace : std::nullopt);
}
