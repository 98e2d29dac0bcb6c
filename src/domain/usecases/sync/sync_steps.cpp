/*
 * Carries the request and failure side of a sync and the pacing of a reply's apply. A pull stores
 * its log, lets the caller note it and then sends; whatever throws on the way ends as a stored
 * error log and an error event. During an apply, the caller fills a slice, writes it and awaits
 * next(), which moves on only once the slice is full; finish() must follow the last writes.
 */
#include "domain/usecases/sync/sync_steps.h"

#include "domain/core/errors.h"

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace syncsteps {

Wait timerWait()
{
    return [](int milliseconds) -> QCoro::Task<void> {
        const std::chrono::milliseconds duration(milliseconds);
        co_await QCoro::sleepFor(duration);
    };
}

QCoro::Task<void> beforeStep(std::function<QCoro::Task<void>()> hook)
{
    if (hook)
        co_await hook();
}

Failure stepFailure(std::exception_ptr error)
{
    return Failure{.message = QString(),
                   .errorCode = 0,
                   .error = std::move(error),
                   .errorType = ErrorType::common};
}

QCoro::Task<void> StatusReport::storeFailed(SyncLog log, QString message, std::exception_ptr error)
{
    log.status = SyncStatus::error;
    log.message = message;
    // Stored before the event goes out, so a listener that reads the log finds the error there.
    co_await _syncs.update(log);
    publish(SyncStatus::error, stepFailure(error));
}

void StatusReport::connectFailed(const QString& message, bool refused)
{
    Logger::info(QStringLiteral("sync: connect error: %1").arg(message));
    if (refused) {
        publish(SyncStatus::error);
        return;
    }
    publish(SyncStatus::error, Failure{.message = message,
                                       .error = std::make_exception_ptr(TransportError(0, message)),
                                       .errorType = ErrorType::common});
}

QCoro::Task<void> sendPull(SyncReposity& syncs, StatusReport& report, SyncLog read,
                           std::function<void(const SyncLog& pulling)> stored)
{
    // A catch block cannot co_await, so the exception is carried out of it and stored below.
    std::exception_ptr failed;
    try {
        if (!read.user)
            throw std::logic_error("a sync log without its user");
        SyncLog pulling = read;
        pulling.status = SyncStatus::pulling;
        auto storing = syncs.update(pulling);
        co_await std::move(storing);
        stored(pulling);
        syncs.pull(read.lastPulledAt, read.currentSchemaVersion, read.user->id);
        report.publish(SyncStatus::pulling);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        auto storingFailure = report.storeFailed(read, QStringLiteral("pull error"), failed);
        co_await std::move(storingFailure);
    }
}

void Slices::finish()
{
    if (_slice.isEmpty())
        return;
    const SyncAppliedPages slice = _slice.value();
    _reply.add(slice);
    // Emptied before the announcement; a page changed in two slices is announced twice but stands
    // once in the reply's total.
    _slice = {};
    if (_hooks.announce)
        _hooks.announce(slice);
}

bool Slices::full() const
{
    if (_sliceMs == kWhole)
        return false;
    // With a slice time of 0 this always holds, which gives one item per slice.
    return _taken >= _batch || _started.elapsed() >= _sliceMs;
}

QCoro::Task<void> Slices::next()
{
    if (!full())
        co_return;
    // The next slice takes as many items as fit its time at this slice's pace.
    const qint64 elapsed = std::max<qint64>(_started.nsecsElapsed(), 1);
    // With 8 ms slices, 32 items that took 2 ms make the next batch 128, and 32 that took 16 ms
    // make it 16.
    _batch = int(std::clamp<qint64>(qint64(_taken) * _sliceMs * 1'000'000 / elapsed,
                                    std::min(kFewestItems, _sliceMs), 1 << 16));
    _taken = 0;
    finish();
    if (_hooks.wait) {
        QCoro::Task<void> waiting = _hooks.wait(0);
        co_await std::move(waiting);
    }
    if (_hooks.isCurrent && !_hooks.isCurrent())
        throw ApplyAbandoned();
    QCoro::Task<void> flushed = beforeStep(_hooks.beforeSlice);
    co_await std::move(flushed);
    // Asked again because the run may also end during the flush.
    if (_hooks.isCurrent && !_hooks.isCurrent())
        throw ApplyAbandoned();
    // Restarted last, so that neither the wait nor the flush counts against the new slice.
    _started.restart();
}

SyncAppliedPages Slices::all() const
{
    AppliedPages all = _reply;
    all.add(_slice.value());
    return all.value();
}

} // namespace syncsteps
