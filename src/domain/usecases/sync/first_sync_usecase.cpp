/*
 * Downloads an account's content in one pull and records the outcome in the sync logs. A call
 * clears the user's old logs, creates a fresh one, connects a socket and sends the pull, then
 * returns before the reply is in. The reply, the timeout or a disconnect settles the attempt: the
 * first of them sets pulledTaken, and the others then do nothing. Callbacks hold the attempt
 * weakly and compare it with the current one, because a new call or a cancel can replace it during
 * an await.
 */
#include "domain/usecases/sync/first_sync_usecase.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/logger.h"
#include "domain/usecases/sync/sync_steps.h"

#include <stdexcept>
#include <type_traits>
#include <utility>

struct FirstSyncUseCase::Attempt {
    SyncParams params;
    SyncLog log;
    // Not set back to false: an attempt takes one outcome, and a retry needs a new call.
    bool pulledTaken = false;
};

namespace {

// The text is read as UTF-8 because some of the messages passed in are Chinese.
Failure callFailure(const char* message)
{
    return Failure{
        .message = QString::fromUtf8(message), .errorCode = 0, .errorType = ErrorType::common};
}

// The whole download: only "created" counts. Pages of type page are stored
// on demand (their text comes when they are opened), everything else synced;
// an item already stored takes the account's version through the same
// incoming step as a scheduled pull, which keeps unsent local text as a
// version first.
template <typename T>
QCoro::Task<void> applyDownload(SyncChangeSet download, WritingReposity<T>& repository,
                                syncsteps::Slices& slices)
{
    // Each outer round is one slice: items are gathered in memory, then written as one batch of
    // creates and one of updates. The index moves on in the inner loop, so the for statement has
    // no step of its own.
    for (qsizetype i = 0; i < download.created.size();) {
        QList<T> toCreate;
        QList<T> toUpdate;
        do {
            std::optional<T> item = syncsteps::readItem(repository, download.created.at(i++));
            // An item that cannot be used is skipped. In a do-while, continue jumps to the
            // condition, so the end of the list is still checked before the next item is read.
            if (!item)
                continue;
            item->syncStatus = SyncItemStatus::synced;
            // Decided at compile time, since the other item types need not have a page type.
            if constexpr (std::is_same_v<T, Page>) {
                if (item->type == PageType::page)
                    item->syncStatus = SyncItemStatus::onDemand;
            }
            const DataResponse<T> stored = co_await repository.get(item->id);
            if (stored.data) {
                // Noted before the move, which leaves the item without its content.
                syncsteps::noteIncoming(*stored.data, *item, slices.pages());
                toUpdate.append(std::move(*item));
            } else {
                syncsteps::noteNew(*item, slices.pages());
                toCreate.append(std::move(*item));
            }
        } while (i < download.created.size() && slices.takeAnother());
        if (!toCreate.isEmpty())
            co_await repository.createMany(toCreate);
        if (!toUpdate.isEmpty())
            co_await repository.updateMany(toUpdate);
        // Comes after the slice's writes, so a pause between slices leaves no gathered item
        // unstored.
        co_await slices.next();
    }
}

} // namespace

FirstSyncUseCase::FirstSyncUseCase(NotebookReposity& notebooks, StoryReposity& stories,
                                   PageReposity& pages, SyncReposity& syncs,
                                   ProfileReposity& profiles)
    : _notebooks(notebooks), _stories(stories), _pages(pages), _syncs(syncs), _profiles(profiles)
{
    _pullTimeout.setSingleShot(true);
    _pullTimeout.setInterval(kPullTimeoutMs);
    QObject::connect(&_pullTimeout, &QTimer::timeout, &_pullTimeout, [this] { _pullTimedOut(); });
}

FirstSyncUseCase::~FirstSyncUseCase()
{
    // The socket's handlers capture `this` and its pointer is shared, so letting go of the pointer
    // alone might not silence them.
    if (_socket)
        _socket->dispose();
}

bool FirstSyncUseCase::_isCurrent(const std::shared_ptr<Attempt>& attempt) const
{
    // An expired weak pointer arrives here as null. It is not current, even when there is no
    // attempt at all and both sides would compare equal.
    return attempt && attempt == _attempt;
}

QCoro::Task<DataResponse<NoData>> FirstSyncUseCase::call(SyncParams params)
{
    // Tested before anything is stopped, so a call without a user leaves a running first sync
    // alone.
    if (params.userId.isEmpty())
        co_return DataResponse<NoData>{.success = false, .failure = callFailure("用户校验失败")};
    // Taken before the first await: afterwards the watch can tell whether the engine still exists
    // without touching `this`.
    const syncsteps::Lifetime::Watch owner = _lifetime.watch();

    // A new attempt: whatever the previous one still waits for is dropped.
    _pullTimeout.stop();
    // Reset before the socket is disposed: should that report a disconnect, the handler finds its
    // attempt replaced and stores no failure.
    _attempt.reset();
    if (_socket)
        std::exchange(_socket, nullptr)->dispose();

    const DataResponse<QList<SyncLog>> logs = co_await _syncs.getListByUser(params.userId);
    if (logs.data && !logs.data->isEmpty()) {
        QStringList ids;
        for (const SyncLog& log : *logs.data)
            ids.append(log.id);
        co_await _syncs.deleteAll(ids);
    }

    SyncLog first;
    first.status = SyncStatus::readyToPull;
    first.user = User{.id = params.userId};
    first.message = QString();
    first.currentSchemaVersion = params.schemaVersion;
    first.lastSyncedSchemaVersion = params.schemaVersion;
    first.enableSchemaVersion = QStringLiteral("0.0.0");
    // Nothing has been pulled yet. The log created after the download starts from the reply's
    // timestamp instead.
    first.lastPulledAt = 0;
    first.timestamp = 0;
    const DataResponse<SyncLog> created = co_await _syncs.create(first);
    if (!created.success || !created.data) {
        _report.publish(SyncStatus::error);
        co_return DataResponse<NoData>{.success = false, .failure = callFailure("创建日志失败")};
    }

    auto attempt = std::make_shared<Attempt>();
    attempt->params = params;
    // The log is taken as the store returned it, not from `first`, which was given no id here.
    attempt->log = *created.data;
    // Made current before connecting, so that a call that starts during the connect replaces it
    // and the test below notices.
    _attempt = attempt;
    const std::weak_ptr<Attempt> weak = attempt;
    SyncReposity::PulledHandler onPulled = [this, weak](SyncReply<SyncPulledPayload> reply) {
        fireAndForget(_onPulled(weak.lock(), std::move(reply)), QStringLiteral("sync error"));
    };
    const DataResponse<std::shared_ptr<SyncSocket>> connected =
        co_await _syncs.connect(onPulled, params.userId);
    // The owner is tested first: once the engine has gone, _isCurrent must not read its members.
    if (owner.gone() || !_isCurrent(attempt)) {
        // The engine went, or a newer attempt started while this one
        // connected.
        if (connected.data && *connected.data)
            (*connected.data)->dispose();
        co_return DataResponse<NoData>{.success = false, .failure = callFailure("connect fail")};
    }
    if (!connected.success || !connected.data || !*connected.data) {
        _report.publish(SyncStatus::error);
        co_return DataResponse<NoData>{.success = false, .failure = callFailure("connect fail")};
    }
    _socket = *connected.data;
    _socket->onConnectError([this, weak](QString message, bool refused) {
        if (_isCurrent(weak.lock()))
            _report.connectFailed(message, refused);
    });
    _socket->onDisconnect([this, weak](QString) {
        Logger::info(QStringLiteral("diconnect"));
        // The pull went out on the connection that is gone, and its reply
        // with it: the first sync fails, so that it can be started again,
        // instead of waiting for ever.
        const std::shared_ptr<Attempt> current = weak.lock();
        // A disconnect matters only between the pull and its reply. Before that the log does not
        // say pulling, and after it pulledTaken is set.
        if (!_isCurrent(current) || current->pulledTaken ||
            current->log.status != SyncStatus::pulling)
            return;
        current->pulledTaken = true;
        fireAndForget(_report.storeFailed(current->log, QStringLiteral("disconnect"), nullptr),
                      QStringLiteral("sync error"));
    });
    _socket->onConnectTimeout([this, weak] {
        if (!_isCurrent(weak.lock()))
            return;
        _report.connectFailed(QStringLiteral("connect timeout"), false);
    });

    // Not awaited, so the caller has its success while the pull is still being sent. What goes
    // wrong from here on is told by the status stream.
    fireAndForget(_pull(attempt), QStringLiteral("sync error"));
    co_return DataResponse<NoData>{.success = true};
}

QCoro::Task<void> FirstSyncUseCase::_pull(std::shared_ptr<Attempt> attempt)
{
    // The callback puts the pulling log into the attempt. Until then the log still says
    // readyToPull, and a reply, a timeout or a disconnect would be ignored.
    auto sending = syncsteps::sendPull(_syncs, _report, attempt->log,
                                       [attempt](const SyncLog& pulling) { attempt->log = pulling; });
    co_await std::move(sending);
    // The reply or a disconnect may have come while the send was awaited, so the timer starts only
    // if the attempt is still waiting.
    if (_isCurrent(attempt) && !attempt->pulledTaken &&
        attempt->log.status == SyncStatus::pulling)
        _pullTimeout.start();
}

void FirstSyncUseCase::_pullTimedOut()
{
    const std::shared_ptr<Attempt> current = _attempt;
    if (!current || current->pulledTaken || current->log.status != SyncStatus::pulling)
        return;
    // A reply that still comes is dropped: the screen offers the first sync
    // again, and the next attempt starts afresh.
    current->pulledTaken = true;
    Logger::info(QStringLiteral("sync: the first pull had no reply in time"));
    fireAndForget(_report.storeFailed(current->log, QStringLiteral("pull timeout"), nullptr),
                  QStringLiteral("sync error"));
}

QCoro::Task<void> FirstSyncUseCase::_onPulled(std::shared_ptr<Attempt> attempt,
                                              SyncReply<SyncPulledPayload> reply)
{
    if (!_isCurrent(attempt)) {
        Logger::info(QStringLiteral("sync: a \"pulled\" of an earlier first sync was dropped"));
        co_return;
    }
    if (attempt->pulledTaken || attempt->log.status != SyncStatus::pulling) {
        Logger::info(QStringLiteral("sync: a late or repeated \"pulled\" was dropped"));
        co_return;
    }
    // Set before the first await: a repeated reply that comes during the waits below would
    // otherwise be applied as well.
    attempt->pulledTaken = true;
    _pullTimeout.stop();
    const syncsteps::Lifetime::Watch owner = _lifetime.watch();
    const SyncLog read = attempt->log;
    std::exception_ptr failed;
    try {
        // Read inside the try, so that whatever it throws is stored as a failure of this sync.
        const SyncPulledPayload payload = reply.get();
        co_await syncsteps::beforeStep(_beforeSyncStep);
        if (owner.gone() || !_isCurrent(attempt)) {
            Logger::info(QStringLiteral("sync: a \"pulled\" of an earlier first sync was dropped"));
            co_return;
        }
        const std::weak_ptr<Attempt> weak = attempt;
        // One Slices object serves all three lists, so its timing and the pages it has noted carry
        // on from one list to the next.
        syncsteps::Slices slices(
            {.wait = _wait,
             .beforeSlice = _beforeSyncStep,
             .isCurrent = [this, weak, owner] { return !owner.gone() && _isCurrent(weak.lock()); },
             .announce = [this](const SyncAppliedPages& pages) { _appliedPages.add(pages); }},
            _sliceMs);
        co_await applyDownload(payload.changes.notebooks, _notebooks, slices);
        co_await applyDownload(payload.changes.stories, _stories, slices);
        co_await applyDownload(payload.changes.pages, _pages, slices);
        slices.finish();

        // The log is finished only after all three lists are stored. With a reply timestamp of
        // 500, this log ends at 500 and the next one gets lastPulledAt 500, so the following pull
        // carries on from there.
        SyncLog finished = read;
        finished.status = SyncStatus::finished;
        finished.timestamp = payload.timestamp;
        finished.currentSchemaVersion = payload.schemaVersion;
        // The version this pull was made with. If it was 1.0.0 and the reply says 1.1.0, both logs
        // have 1.1.0 as current and 1.0.0 as last synced.
        finished.lastSyncedSchemaVersion = read.currentSchemaVersion;
        co_await _syncs.update(finished);

        // Leaves a log that is ready to pull, so the scheduled sync can pull on its first tick
        // instead of spending it on opening one.
        SyncLog next;
        next.status = SyncStatus::readyToPull;
        next.user = User{.id = read.user ? read.user->id : attempt->params.userId};
        next.message = QString();
        next.currentSchemaVersion = payload.schemaVersion;
        next.lastSyncedSchemaVersion = read.currentSchemaVersion;
        next.enableSchemaVersion = QStringLiteral("0.0.0");
        next.lastPulledAt = payload.timestamp;
        next.timestamp = 0;
        co_await _syncs.create(next);

        // The credential store answers the profile on a later turn; the
        // logs stored above tell the next start that the first sync is done.
        const DataResponse<Profile> profile = co_await _profiles.getProfile();
        if (owner.gone())
            co_return;
        if (profile.success && profile.data) {
            Profile synced = *profile.data;
            synced.hasFirstSynced = true;
            co_await _profiles.saveProfile(synced);
            if (owner.gone())
                co_return;
        }
        // A newer attempt may have started during the awaits above. Its socket must not be
        // disposed here.
        if (_isCurrent(attempt)) {
            _attempt.reset();
            if (_socket)
                std::exchange(_socket, nullptr)->dispose();
        }
        if (const SyncAppliedPages all = slices.all(); !all.isEmpty())
            _appliedItems.add(all);
        // The stream stays open: a later first sync of the run (another
        // account) reports on it too.
        _report.publish(SyncStatus::firstSyncFinished);
    } catch (const syncsteps::ApplyAbandoned&) {
        // The attempt was ended from outside, which is no failure: no error is stored and no
        // status published.
        Logger::info(QStringLiteral("sync: the rest of a first sync that ended was dropped"));
        co_return;
    } catch (...) {
        // C++ allows no co_await inside a handler, so the exception is carried out of it and
        // stored below.
        failed = std::current_exception();
    }
    if (failed && !owner.gone())
        co_await _report.storeFailed(read, QStringLiteral("onPulled error"), failed);
}
