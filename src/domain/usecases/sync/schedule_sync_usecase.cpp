/*
 * Keeps an account in sync through a cycle driven by its newest log. A tick reads that log and
 * takes one step: it opens a new log after a finished one, pulls when the log is ready, or frees a
 * log that has been busy too long. The pull's reply is applied and leads on to the push, and the
 * push's reply finishes the log. A Run holds the socket, the job and the request counts of one
 * schedule. Steps check after their waits whether that Run is still current, since a later call or
 * a cancel can end it meanwhile.
 */
#include "domain/usecases/sync/schedule_sync_usecase.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "domain/usecases/sync/sync_steps.h"

#include <QScopeGuard>

#include <stdexcept>
#include <utility>

// Running coroutines share ownership of it, while the socket's and the job's callbacks hold it
// weakly. A callback that outlives the run gets null and does nothing.
struct ScheduleSyncUseCase::Run {
    SyncParams params;
    std::shared_ptr<SyncSocket> socket;
    std::shared_ptr<ScheduledJob> job;
    bool alive = true;
    // A reply is being applied, slice by slice: the log waits for it, and
    // the ticks meanwhile are not busy ticks.
    bool applying = false;
    // Counted per request sent; a reply is taken when its request is the
    // newest one and no reply was taken for it yet.
    qint64 pullsSent = 0;
    qint64 pullsHandled = 0;
    qint64 pushesSent = 0;
    qint64 pushesHandled = 0;
    // What the newest push carried, to tell an acknowledged item from one
    // edited since.
    SyncChange<Notebook> pushedNotebooks;
    SyncChange<Story> pushedStories;
    SyncChange<Page> pushedPages;
    // The newest pull's reply brought no change: the cycle is at rest unless
    // its push moves something.
    bool pulledNothing = false;
};

// The job handed to the caller: cancelling it (the stop) also ends the run,
// so that a step still under way sends and stores nothing more.
class ScheduleSyncUseCase::RunJob final : public ScheduledJob {
  public:
    RunJob(std::shared_ptr<ScheduledJob> job, std::weak_ptr<Run> run)
        : _job(std::move(job)), _run(std::move(run))
    {
    }
    void cancel() override
    {
        // The timer job stops first, then the run is marked as ended. The socket is not disposed
        // here, but replies that still arrive on it are dropped because the run is no longer
        // alive.
        if (_job)
            _job->cancel();
        if (const auto run = _run.lock())
            run->alive = false;
    }

  private:
    std::shared_ptr<ScheduledJob> _job;
    // Weak, so that a job the caller keeps does not keep a replaced run and its pushed items in
    // memory.
    std::weak_ptr<Run> _run;
};

namespace {

Failure callFailure(const char* message)
{
    return Failure{
        .message = QString::fromUtf8(message), .errorCode = 0, .errorType = ErrorType::common};
}

bool isBusy(SyncStatus status)
{
    // readyToPush counts as busy because the push follows from the pull's reply, not from a tick.
    // If that step is lost, the busy limit or a new call has to free the log.
    return status == SyncStatus::pulling || status == SyncStatus::readyToPush ||
           status == SyncStatus::pushing;
}

// Whether a reply's changes, if it has any list of them, are none.
bool bringsNothing(const std::optional<SyncChangeMap>& changes)
{
    return !changes || changes->isEmpty();
}

void dropped(const char* what)
{
    Logger::info(QStringLiteral("sync: %1 was dropped").arg(QString::fromLatin1(what)));
}

} // namespace

ScheduleSyncUseCase::ScheduleSyncUseCase(SyncReposity& syncs, NotebookReposity& notebooks,
                                         StoryReposity& stories, PageReposity& pages,
                                         ProfileReposity& profiles, Scheduler& scheduler,
                                         ConnectivityCheck isConnected)
    : _syncs(syncs), _notebooks(notebooks), _stories(stories), _pages(pages), _profiles(profiles),
      _scheduler(scheduler), _isConnected(std::move(isConnected)), _wait(syncsteps::timerWait())
{
}

ScheduleSyncUseCase::~ScheduleSyncUseCase()
{
    if (_run) {
        // Ended before the socket goes, so that a coroutine which still shares the run finds it no
        // longer alive.
        _end(_run);
        if (_run->socket)
            _run->socket->dispose();
    }
}

syncsteps::Slices ScheduleSyncUseCase::_slicesFor(const std::shared_ptr<Run>& run)
{
    // The check built here may be asked after the engine has gone. It therefore carries its own
    // watch and tests that before it reads any member.
    const std::weak_ptr<Run> weak = run;
    const syncsteps::Lifetime::Watch owner = _lifetime.watch();
    return syncsteps::Slices(
        {.wait = _wait,
         .beforeSlice = _beforeSyncStep,
         .isCurrent = [this, weak, owner] { return !owner.gone() && _isCurrent(weak.lock()); },
         .announce = [this](const SyncAppliedPages& pages) { _appliedPages.add(pages); }},
        _sliceMs);
}

bool ScheduleSyncUseCase::_isCurrent(const std::shared_ptr<Run>& run) const
{
    // The pointer alone is not enough: a cancelled job leaves its run in _run and only clears
    // `alive`.
    return run && run == _run && run->alive;
}

void ScheduleSyncUseCase::_end(const std::shared_ptr<Run>& run)
{
    // Leaves the socket open. Callers that replace or destroy the run dispose it themselves.
    run->alive = false;
    if (run->job)
        run->job->cancel();
}

QCoro::Task<DataResponse<SyncTask>> ScheduleSyncUseCase::call(SyncParams params)
{
    if (params.userId.isEmpty())
        co_return DataResponse<SyncTask>{.success = false, .failure = callFailure("用户校验失败")};
    const syncsteps::Lifetime::Watch owner = _lifetime.watch();

    const DataResponse<SyncLog> last = co_await _syncs.getLastByUser(params.userId);
    // No log means that no first sync was done here. The stored profile is corrected to say so,
    // and the status asks for a first sync.
    if (!last.data) {
        // The credential store answers the profile on a later turn.
        const DataResponse<Profile> profile = co_await _profiles.getProfile();
        if (!owner.gone() && profile.success && profile.data) {
            Profile unsynced = *profile.data;
            unsynced.hasFirstSynced = false;
            co_await _profiles.saveProfile(unsynced);
        }
        if (!owner.gone())
            _report.publish(SyncStatus::firstSyncRequired);
        co_return DataResponse<SyncTask>{.success = false, .failure = callFailure("未完成初始化")};
    }

    // Tells overlapping calls apart while they connect, when neither has a run in _run yet. If
    // call 1 is still connecting when call 2 starts, the counter reads 2, so call 1 disposes its
    // own socket and gives up.
    const int call = ++_calls;
    // The previous schedule ends with its socket, before the new one connects.
    if (const std::shared_ptr<Run> previous = std::exchange(_run, nullptr)) {
        // _run is already empty here, so whatever the old socket still reports finds no current
        // run.
        _end(previous);
        if (previous->socket)
            previous->socket->dispose();
    }

    auto run = std::make_shared<Run>();
    run->params = params;
    const std::weak_ptr<Run> weak = run;
    SyncReposity::PulledHandler onPulled = [this, weak](SyncReply<SyncPulledPayload> reply) {
        fireAndForget(_onPulled(weak.lock(), std::move(reply)), QStringLiteral("sync error"));
    };
    SyncReposity::PushedHandler onPushed = [this, weak](SyncReply<SyncPushedPayload> reply) {
        fireAndForget(_onPushed(weak.lock(), std::move(reply)), QStringLiteral("sync error"));
    };
    const DataResponse<std::shared_ptr<SyncSocket>> connected =
        co_await _syncs.connect(onPulled, params.userId, onPushed);
    if (owner.gone() || call != _calls) {
        // The engine went, or a later call started while this one connected
        // (that one runs).
        if (connected.data && *connected.data)
            (*connected.data)->dispose();
        co_return DataResponse<SyncTask>{.success = false, .failure = callFailure("connect fail")};
    }
    if (!connected.success || !connected.data || !*connected.data) {
        _report.publish(SyncStatus::error);
        co_return DataResponse<SyncTask>{.success = false, .failure = callFailure("connect fail")};
    }
    // The run becomes current on the next line. Nothing has been requested on this socket yet, so
    // no reply can be lost before that.
    run->socket = *connected.data;
    if (const std::shared_ptr<Run> overtaken = std::exchange(_run, run)) {
        _end(overtaken);
        if (overtaken->socket)
            overtaken->socket->dispose();
    }

    run->socket->onConnectError([this, weak](QString message, bool refused) {
        if (_isCurrent(weak.lock()))
            _report.connectFailed(message, refused);
    });
    // Only logged: if a reply is lost with the connection, the log stays busy and the ticks of an
    // automatic schedule free it in time.
    run->socket->onDisconnect([](QString) { Logger::info(QStringLiteral("diconnect")); });
    run->socket->onConnectTimeout([this, weak] {
        if (!_isCurrent(weak.lock()))
            return;
        _report.connectFailed(QStringLiteral("connect timeout"), false);
    });

    // The replies that a busy log waits for went with the replaced socket.
    co_await _resume(params.userId);

    std::shared_ptr<ScheduledJob> task;
    // Only an automatic sync gets a repeating job. Any other type makes the one tick below and
    // returns a null task.
    if (params.type == SyncType::autoSync) {
        // The run owns the job, so the lambda holds the run weakly: a shared pointer would make a
        // cycle that keeps both alive.
        run->job = _scheduler.schedule(QString::fromLatin1(kCron), [this, weak] {
            fireAndForget(_scheduledJob(weak.lock()), QStringLiteral("sync tick error"));
        });
        task = std::make_shared<RunJob>(run->job, weak);
    }
    // The first tick runs at once instead of waiting for the schedule. It is not awaited, so the
    // caller gets its socket and task while the tick may still be working.
    fireAndForget(_scheduledJob(run), QStringLiteral("sync tick error"));
    co_return DataResponse<SyncTask>{.success = true,
                                     .data = SyncTask{.socket = run->socket, .task = task}};
}

QCoro::Task<void> ScheduleSyncUseCase::_resume(QString userId)
{
    const DataResponse<SyncLog> last = co_await _syncs.getLastByUser(userId);
    if (!last.data)
        co_return;
    SyncLog log = *last.data;
    // A stopped or failed log carries on when the schedule starts again.
    if (isBusy(log.status) || log.status == SyncStatus::stopped ||
        log.status == SyncStatus::error) {
        // The same log is used again with its lastPulledAt unchanged, so the new pull starts where
        // the interrupted one did. A finished log is left as it is, and the first tick opens the
        // next one.
        log.status = SyncStatus::readyToPull;
        co_await _syncs.update(log);
    }
    _stuckTicks = 0;
}

QCoro::Task<void> ScheduleSyncUseCase::_scheduledJob(std::shared_ptr<Run> run)
{
    if (!_isCurrent(run))
        co_return;
    const syncsteps::Lifetime::Watch owner = _lifetime.watch();
    // Without a connectivity check the machine counts as online.
    bool online = true;
    if (_isConnected)
        online = co_await _isConnected();
    if (owner.gone() || !_isCurrent(run))
        co_return;
    // The log is left untouched and the schedule goes on, so a later tick tries again.
    if (!online) {
        _report.publish(SyncStatus::disconnected);
        co_return;
    }
    const QString userId = run->params.userId;
    const DataResponse<SyncLog> last = co_await _syncs.getLastByUser(userId);
    // Without a log there is no state to carry on from, so the whole schedule ends, not just this
    // tick.
    if (!last.data) {
        _report.publish(SyncStatus::error);
        _end(run);
        co_return;
    }
    SyncLog log = *last.data;
    switch (log.status) {
    // This tick only opens the next log. The pull waits for the tick after it.
    case SyncStatus::finished: {
        SyncLog next;
        next.status = SyncStatus::readyToPull;
        next.user = User{.id = userId};
        next.message = QString();
        next.currentSchemaVersion = run->params.schemaVersion;
        next.lastSyncedSchemaVersion = log.currentSchemaVersion;
        next.enableSchemaVersion = QStringLiteral("0.0.0");
        // The new pull starts where the finished cycle ended. A log with timestamp 900 and
        // lastPulledAt 700 gives 900; one without a timestamp gives 700.
        next.lastPulledAt = log.timestamp.value_or(log.lastPulledAt);
        next.timestamp = 0;
        const DataResponse<SyncLog> opened = co_await _syncs.openNext(log, next);
        if (!opened.success) {
            _report.publish(SyncStatus::error);
            _end(run);
        }
        co_return;
    }
    case SyncStatus::pulling:
    case SyncStatus::readyToPush:
    case SyncStatus::pushing:
        // A long reply may take several ticks to apply. Freeing the log meanwhile would start a
        // second pull in the middle of it.
        if (run->applying)
            co_return;
        // Were the limit 3, the first two busy ticks would return here and the third would free
        // the log. A reply that is fully handled sets the count back to zero.
        if (++_stuckTicks < kBusyTickLimit)
            co_return;
        _stuckTicks = 0;
        // A later tick pulls again. A reply that comes before then is dropped, because the log no
        // longer says pulling.
        log.status = SyncStatus::readyToPull;
        co_await _syncs.update(log);
        co_return;
    // A failed log is ready again after one tick, without the patience that a busy one gets.
    case SyncStatus::error:
        log.status = SyncStatus::readyToPull;
        co_await _syncs.update(log);
        co_return;
    case SyncStatus::readyToPull:
        co_await _pull(run);
        co_return;
    // Ticks leave a stopped log alone. Only a new call, through _resume, sets it going again.
    default:
        co_return;
    }
}

QCoro::Task<void> ScheduleSyncUseCase::_pull(std::shared_ptr<Run> run)
{
    // Read again instead of handed over by the tick: the log may have moved on since, and a second
    // pull on it must not start.
    const DataResponse<SyncLog> last = co_await _syncs.getLastByUser(run->params.userId);
    if (!last.data || last.data->status != SyncStatus::readyToPull || !_isCurrent(run))
        co_return;
    // The count goes up in sendPull's callback, which tells _onPulled that a reply is due.
    auto sending = syncsteps::sendPull(_syncs, _report, *last.data,
                                       [run](const SyncLog&) { ++run->pullsSent; });
    co_await std::move(sending);
}

QCoro::Task<void> ScheduleSyncUseCase::_onPulled(std::shared_ptr<Run> run,
                                                 SyncReply<SyncPulledPayload> reply)
{
    if (!_isCurrent(run)) {
        dropped("a \"pulled\" of an ended schedule");
        co_return;
    }
    const syncsteps::Lifetime::Watch owner = _lifetime.watch();
    const DataResponse<SyncLog> last = co_await _syncs.getLastByUser(run->params.userId);
    if (!last.data)
        co_return;
    const SyncLog read = *last.data;
    // The status alone is not enough: the log says pulling until the whole reply is applied, so a
    // repeated reply would get through in the meantime. The counts stop it.
    if (read.status != SyncStatus::pulling || run->pullsHandled == run->pullsSent) {
        dropped("a late or repeated \"pulled\"");
        co_return;
    }
    // Set to the number sent, not raised by one. With 4 pulls sent and 2 handled, one reply makes
    // it 4, and another finds none due.
    run->pullsHandled = run->pullsSent;
    std::exception_ptr failed;
    try {
        const SyncPulledPayload payload = reply.get();
        // Waiting local saves go first, so that the changes are applied over what is stored by
        // then. The run may end during this wait, hence the check after it.
        co_await syncsteps::beforeStep(_beforeSyncStep);
        if (owner.gone() || !_isCurrent(run)) {
            dropped("a \"pulled\" of a schedule that ended while it waited");
            co_return;
        }
        syncsteps::Slices slices = _slicesFor(run);
        // Clears the flag on an exception or an abandoned apply too. Left set, it would make each
        // later tick of this run return early while the log stays busy.
        const auto applied = qScopeGuard([&run] { run->applying = false; });
        run->applying = true;
        co_await syncsteps::applyChanges(payload.changes.notebooks, _notebooks, slices);
        co_await syncsteps::applyChanges(payload.changes.stories, _stories, slices);
        co_await syncsteps::applyChanges(payload.changes.pages, _pages, slices);
        slices.finish();
        // Cleared here already, before the waits that follow, so that ticks count again if the
        // step to the push gets stuck.
        run->applying = false;
        // The log moves on only after all changes are stored. If applying fails earlier,
        // lastPulledAt is unchanged and the next pull asks from the same point. The reply's
        // timestamp waits in the log for the push.
        SyncLog pulled = read;
        pulled.timestamp = payload.timestamp;
        pulled.status = SyncStatus::readyToPush;
        co_await _syncs.update(pulled);
        run->pulledNothing = payload.changes.isEmpty();
        if (const SyncAppliedPages all = slices.all(); !all.isEmpty())
            _appliedItems.add(all);
        _report.publish(SyncStatus::readyToPush);
        _stuckTicks = 0;
        co_await _wait(kStepWaitMs);
        if (owner.gone())
            co_return;
        // Not awaited: _push stores its own failures with the log it has read, and they should not
        // be stored here as a failed pull.
        fireAndForget(_push(run), QStringLiteral("sync error"));
    } catch (const syncsteps::ApplyAbandoned&) {
        dropped("the rest of a \"pulled\" of a schedule that ended while it was applied");
        co_return;
    } catch (...) {
        // Kept for after the handler, where co_await is allowed again.
        failed = std::current_exception();
    }
    if (failed && !owner.gone())
        co_await _report.storeFailed(read, QStringLiteral("onPulled error"), failed);
}

QCoro::Task<void> ScheduleSyncUseCase::_push(std::shared_ptr<Run> run)
{
    if (!_isCurrent(run))
        co_return;
    const syncsteps::Lifetime::Watch owner = _lifetime.watch();
    // A pending save of the open page reaches the store before the lists
    // for the push are read.
    co_await syncsteps::beforeStep(_beforeSyncStep);
    if (owner.gone() || !_isCurrent(run))
        co_return;
    const QString userId = run->params.userId;
    const DataResponse<SyncLog> last = co_await _syncs.getLastByUser(userId);
    // A tick may have freed the log during the wait before the push. It is then back at
    // readyToPull, and the cycle starts over without this push.
    if (!last.data || last.data->status != SyncStatus::readyToPush)
        co_return;
    const SyncLog read = *last.data;
    std::exception_ptr failed;
    try {
        const SyncChange<Notebook> notebooks = co_await syncsteps::localChanges(_notebooks, userId);
        const SyncChange<Story> stories = co_await syncsteps::localChanges(_stories, userId);
        SyncChange<Page> pages = co_await syncsteps::localChanges(_pages, userId);
        // Held-back pages are left out of the push and of the copies kept as sent below. Only
        // created and updated pages are filtered, so deletions still go.
        if (_heldBackPages) {
            const QSet<QString> heldBack = _heldBackPages();
            const auto isHeldBack = [&heldBack](const Page& page) {
                return heldBack.contains(page.id);
            };
            pages.created.removeIf(isHeldBack);
            pages.updated.removeIf(isHeldBack);
        }
        // What goes is kept with the items first, as durably as they are:
        // its copy that a pull brings back, after a restart too, is known
        // for this machine's own and takes nothing typed since.
        const QList<Notebook> sentNotebooks = notebooks.created + notebooks.updated;
        const QList<Story> sentStories = stories.created + stories.updated;
        const QList<Page> sentPages = pages.created + pages.updated;
        co_await _notebooks.keepSent(sentNotebooks);
        co_await _stories.keepSent(sentStories);
        co_await _pages.keepSent(sentPages);
        co_await _notebooks.keepSentDeletions(notebooks.deletedIds);
        co_await _stories.keepSentDeletions(stories.deletedIds);
        co_await _pages.keepSentDeletions(pages.deletedIds);
        SyncLog pushing = read;
        pushing.status = SyncStatus::pushing;
        // Stored before the push goes out: _onPushed drops a reply that finds the log in any other
        // status.
        co_await _syncs.update(pushing);
        run->pushedNotebooks = notebooks;
        run->pushedStories = stories;
        run->pushedPages = pages;
        // Counted, like the lists above, before the request is made, so that even a very quick
        // reply finds a push due and something to compare with.
        ++run->pushesSent;
        // The push names the point this cycle has pulled up to: 900 if the pull's reply said 900,
        // even though lastPulledAt is still 700. It is sent with three empty lists as well,
        // because only its reply finishes the log.
        _syncs.push(read.timestamp.value_or(read.lastPulledAt), notebooks, pages, stories, userId);
        _report.publish(SyncStatus::pushing);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed)
        co_await _report.storeFailed(read, QStringLiteral("push error"), failed);
}

QCoro::Task<void> ScheduleSyncUseCase::_onPushed(std::shared_ptr<Run> run,
                                                 SyncReply<SyncPushedPayload> reply)
{
    if (!_isCurrent(run)) {
        dropped("a \"pushed\" of an ended schedule");
        co_return;
    }
    const syncsteps::Lifetime::Watch owner = _lifetime.watch();
    const DataResponse<SyncLog> last = co_await _syncs.getLastByUser(run->params.userId);
    if (!last.data)
        co_return;
    const SyncLog read = *last.data;
    // The same double test as for a pull: the log says pushing until the reply is fully handled,
    // so the counts have to catch a repeated one.
    if (read.status != SyncStatus::pushing || run->pushesHandled == run->pushesSent) {
        dropped("a late or repeated \"pushed\"");
        co_return;
    }
    // Marked before the reply is opened, so a reply that turns out to be an error is used up as
    // well.
    run->pushesHandled = run->pushesSent;
    // Neither the cycle's pull nor its push moved anything.
    const bool movedNothing = std::exchange(run->pulledNothing, false) &&
                              run->pushedNotebooks.isEmpty() && run->pushedStories.isEmpty() &&
                              run->pushedPages.isEmpty();
    std::exception_ptr failed;
    try {
        const SyncPushedPayload payload = reply.get();
        // The fallback for a reply that names no timestamp or applied nothing: the cycle then ends
        // at the point its pull reached.
        qint64 timestamp = read.timestamp.value_or(read.lastPulledAt);
        QString schemaVersion = read.currentSchemaVersion;
        co_await syncsteps::beforeStep(_beforeSyncStep);
        if (owner.gone() || !_isCurrent(run)) {
            dropped("a \"pushed\" of a schedule that ended while it waited");
            co_return;
        }
        syncsteps::Slices slices = _slicesFor(run);
        const auto applied = qScopeGuard([&run] { run->applying = false; });
        run->applying = true;
        QList<Notebook> echoedNotebooks;
        QList<Story> echoedStories;
        QList<Page> echoedPages;
        // If the account applied nothing, no item is marked as acknowledged, yet the log still
        // finishes with the pull's timestamp and schema version.
        if (payload.changesApplied) {
            if (payload.timestamp)
                timestamp = *payload.timestamp;
            if (!payload.schemaVersion.isEmpty())
                schemaVersion = payload.schemaVersion;
            if (payload.changes) {
                // The echoed items are compared with what was pushed and collected here, then
                // handed to acknowledgeSent once the finished log is stored.
                echoedNotebooks = co_await syncsteps::markAcknowledged(
                    payload.changes->notebooks, run->pushedNotebooks, _notebooks);
                echoedStories = co_await syncsteps::markAcknowledged(payload.changes->stories,
                                                                     run->pushedStories, _stories);
                echoedPages = co_await syncsteps::markAcknowledged(payload.changes->pages,
                                                                   run->pushedPages, _pages);
            }
            // Changes that come with the push's reply take the same path as a pull's. They share
            // its slices, so the run's end is noticed between them.
            if (payload.deltaChanges) {
                co_await syncsteps::applyChanges(payload.deltaChanges->notebooks, _notebooks,
                                                 slices);
                co_await syncsteps::applyChanges(payload.deltaChanges->stories, _stories, slices);
                co_await syncsteps::applyChanges(payload.deltaChanges->pages, _pages, slices);
            }
        }
        slices.finish();
        run->applying = false;
        // The copies are no longer needed once the echo is compared. movedNothing also reads them,
        // which is why it is worked out before this point.
        run->pushedNotebooks = {};
        run->pushedStories = {};
        run->pushedPages = {};
        SyncLog finished = read;
        finished.currentSchemaVersion = schemaVersion;
        finished.lastSyncedSchemaVersion = read.currentSchemaVersion;
        finished.status = SyncStatus::finished;
        finished.timestamp = timestamp;
        // At rest means that neither direction carried anything. An empty pull and an empty push
        // with an empty reply qualify; a single pushed page is enough to store the log as an
        // ordinary finished one.
        const bool atRest =
            movedNothing && (!payload.changesApplied || (bringsNothing(payload.changes) &&
                                                         bringsNothing(payload.deltaChanges)));
        auto storing = atRest ? _syncs.finishAtRest(finished) : _syncs.update(finished);
        co_await std::move(storing);
        // Only now: a reply given up before its log finished leaves the next
        // pull to start where this one did, and bring the echo again.
        if (payload.changesApplied && payload.changes) {
            co_await _notebooks.acknowledgeSent(echoedNotebooks);
            co_await _stories.acknowledgeSent(echoedStories);
            co_await _pages.acknowledgeSent(echoedPages);
        }
        if (const SyncAppliedPages all = slices.all(); !all.isEmpty())
            _appliedItems.add(all);
        co_await _wait(kStepWaitMs);
        if (owner.gone())
            co_return;
        _report.publish(SyncStatus::finished);
        _stuckTicks = 0;
    } catch (const syncsteps::ApplyAbandoned&) {
        // The log stays at pushing. When a schedule starts again, _resume puts it back to
        // readyToPull.
        dropped("the rest of a \"pushed\" of a schedule that ended while it was applied");
        co_return;
    } catch (...) {
        failed = std::current_exception();
    }
    // The failure is stored with the log as it was read at the start of this step, not with the
    // half-built finished one.
    if (failed && !owner.gone())
        co_await _report.storeFailed(read, QStringLiteral("onPushed error"), failed);
}
