/*
 * Lets a test play the server's side of a sync step by step. A use case connects through
 * FakeChannel, which keeps the handlers it was given; later pulls and pushes are stored with the
 * log status of that moment. The test builds an answer with the reply helpers and hands it to
 * pulled or pushed, which call the kept handlers. What the engine reports on its streams ends up
 * in the lists of SyncFixture. A disposed socket lets nothing through in either direction.
 */
#pragma once

// The sync engine over the real writing-item repositories and the real sync
// log store on a fresh database. The channel is this fixture: it records the
// pulls and pushes that the engine sends, and the test delivers the replies
// and the socket's events. Ticks come from a scheduler that the test fires,
// the engine's waits take no time, and "online" is a switch.

#include "data/models/json_reader.h"
#include "data/models/notebook_model.h"
#include "data/models/page_model.h"
#include "data/models/story_model.h"
#include "data/reposities/reposity_fixture.h"
#include "data/reposities/sync_reposity_impl.h"
#include "domain/reposities/profile_reposity.h"
#include "domain/usecases/sync/first_sync_usecase.h"
#include "domain/usecases/sync/schedule_sync_usecase.h"
#include "domain/usecases/sync/stop_schedule_sync_usecase.h"
#include "support/fake_scheduler.h"
#include "support/gate.h"

#include <coroutine>
#include <stdexcept>
#include <vector>

namespace testsupport {

// Holds one handler per event, so registering a second one replaces the first. The test raises the
// events through connectError, connectTimeout and disconnect.
class FakeSocket final : public SyncSocket {
  public:
    bool disposed = false;

    // Dropping the handlers makes later events do nothing and frees whatever they captured. The
    // flag is what FakeChannel checks before it records a request or delivers a reply.
    void dispose() override
    {
        disposed = true;
        _connectError = {};
        _connectTimeout = {};
        _disconnect = {};
    }
    void onConnectError(std::function<void(QString, bool)> handler) override
    {
        _connectError = std::move(handler);
    }
    void onConnectTimeout(std::function<void()> handler) override
    {
        _connectTimeout = std::move(handler);
    }
    void onDisconnect(std::function<void(QString)> handler) override
    {
        _disconnect = std::move(handler);
    }

    // `refused`: the service's own refusal; else nothing answered.
    void connectError(const QString& message, bool refused = false)
    {
        // Called through a copy because the handler may dispose this socket. That clears the
        // member, which would otherwise destroy the function while it is still running.
        if (auto handler = _connectError)
            handler(message, refused);
    }
    void connectTimeout()
    {
        if (auto handler = _connectTimeout)
            handler();
    }
    void disconnect()
    {
        if (auto handler = _disconnect)
            handler(QStringLiteral("transport close"));
    }

  private:
    std::function<void(QString, bool)> _connectError;
    std::function<void()> _connectTimeout;
    std::function<void(QString)> _disconnect;
};

// One socket the engine opened, with the handlers it gave.
struct Connection {
    QString userId;
    std::shared_ptr<FakeSocket> socket;
    SyncReposity::PulledHandler onPulled;
    // May be empty; pushed() then drops the reply.
    SyncReposity::PushedHandler onPushed;
};

// A copy of the arguments of one pull, so a test can check them after the engine has moved on.
struct SentPull {
    qint64 lastPulledAt = 0;
    QString schemaVersion;
    QString userId;
    // The status of the sender's log when the request left.
    std::optional<SyncStatus> storedStatus;
};

// Holds the pushed items in full, which lets echoOf build the matching acknowledgement from it.
struct SentPush {
    qint64 lastPulledAt = 0;
    SyncChange<Notebook> notebooks;
    SyncChange<Page> pages;
    SyncChange<Story> stories;
    QString userId;
    // Empty when the user had no current log at the time of the push.
    std::optional<SyncStatus> storedStatus;
};

// Inherits the real log storage and replaces connect, pull and push. The base gets a null API, so
// these overrides must not fall back on their base versions.
class FakeChannel final : public SyncReposityImpl {
  public:
    FakeChannel(LocalDataSource& local, const Clock& clock)
        : SyncReposityImpl(local, nullptr, clock)
    {
    }

    QList<Connection> connections;
    QList<SentPull> pulls;
    QList<SentPush> pushes;
    // Read after the gate, so a test can still change it while a connect is being held.
    bool connectFails = false;
    Gate connectGate;

    // The arguments are taken by value because the coroutine can suspend at the gate, and
    // references might no longer be valid when it resumes.
    QCoro::Task<DataResponse<std::shared_ptr<SyncSocket>>>
    connect(PulledHandler onPulled, QString userId, PushedHandler onPushed) override
    {
        co_await connectGate.pass();
        // Returns before the dispose below, so a failed connect records nothing and leaves the
        // earlier socket alive.
        if (connectFails)
            co_return DataResponse<std::shared_ptr<SyncSocket>>{.success = false};
        // The process has one socket: a connect replaces it.
        if (!connections.isEmpty())
            connections.last().socket->dispose();
        auto socket = std::make_shared<FakeSocket>();
        connections.append(Connection{userId, socket, onPulled, onPushed});
        co_return DataResponse<std::shared_ptr<SyncSocket>>{.success = true, .data = socket};
    }
    void pull(qint64 lastPulledAt, QString schemaVersion, QString userId) override
    {
        // Without a live socket the request is dropped unrecorded, so the length of `pulls` counts
        // only what could have left.
        if (!live())
            return;
        // The status is read now, since the engine may change its log before the test looks. True
        // also admits a first sync's log that is not yet the current one.
        pulls.append(SentPull{lastPulledAt, schemaVersion, userId, statusOf(userId, true)});
    }
    void push(qint64 lastPulledAt, SyncChange<Notebook> notebooks, SyncChange<Page> pages,
              SyncChange<Story> stories, QString userId) override
    {
        if (!live())
            return;
        // Only the current log counts here, so a user without one gives an empty status.
        pushes.append(
            SentPush{lastPulledAt, notebooks, pages, stories, userId, statusOf(userId, false)});
    }

    // Looks at the newest connection alone, as connect disposes the one before it.
    bool live() const { return !connections.isEmpty() && !connections.last().socket->disposed; }
    // Needs at least one connection; check live() or `connections` first.
    FakeSocket& socket() { return *connections.last().socket; }

    // Delivers a reply on the current socket, or on an earlier one.
    void pulled(SyncReply<SyncPulledPayload> reply, qsizetype connection = -1)
    {
        const Connection& c = at(connection);
        if (c.socket->disposed)
            return;
        // The handler is copied because it may lead to a new connect. That appends to
        // `connections` and can move its elements, leaving `c` and the function inside it invalid
        // during the call.
        auto handler = c.onPulled;
        handler(std::move(reply));
    }
    void pushed(SyncReply<SyncPushedPayload> reply, qsizetype connection = -1)
    {
        const Connection& c = at(connection);
        // A reply for a disposed socket is lost without an error, as is one for a connection
        // opened without a push handler.
        if (c.socket->disposed || !c.onPushed)
            return;
        auto handler = c.onPushed;
        handler(std::move(reply));
    }

    QList<SyncLog> logsOf(const QString& userId)
    {
        return *testsupport::waitFor(getListByUser(userId)).data;
    }
    // Blocks until the read is done; empty when the user has no current log.
    std::optional<SyncLog> current(const QString& userId)
    {
        return testsupport::waitFor(getLastByUser(userId)).data;
    }
    // Stores the user's current log as the first sync leaves it.
    SyncLog seedCurrent(const QString& userId, qint64 lastPulledAt,
                        SyncStatus status = SyncStatus::readyToPull)
    {
        SyncLog log;
        log.status = status;
        log.user = User{.id = userId};
        log.message = QString();
        // The same version that start() passes and the reply helpers use by default, so versions
        // agree unless a case gives another one.
        log.currentSchemaVersion = QStringLiteral("1.0.0");
        log.lastSyncedSchemaVersion = QStringLiteral("1.0.0");
        log.enableSchemaVersion = QStringLiteral("0.0.0");
        log.lastPulledAt = lastPulledAt;
        log.timestamp = 0;
        // Returns the log as the store gave it back, not the local one. The create has to succeed,
        // as its data is dereferenced unchecked.
        return *testsupport::waitFor(create(log)).data;
    }

  private:
    // A negative index means the newest connection, others count from the oldest. After one
    // reconnect, 0 is the first socket and -1 the second. A reply sent to 0 is then dropped,
    // because connect disposed that socket. Throws when nothing has connected yet, so a test with
    // a wrong order of steps stops here.
    const Connection& at(qsizetype connection) const
    {
        if (connections.isEmpty())
            throw std::logic_error("no connection to deliver a reply on");
        return connection < 0 ? connections.last() : connections.at(connection);
    }
    // Prefers the current log. With orFirstSync set and no current log, it takes the first listed
    // log whose lastPulledAt is 0, meaning one that has not completed a pull. Empty when neither
    // exists.
    std::optional<SyncStatus> statusOf(const QString& userId, bool orFirstSync)
    {
        if (const auto log = current(userId))
            return log->status;
        if (!orFirstSync)
            return std::nullopt;
        for (const SyncLog& log : logsOf(userId))
            if (log.lastPulledAt == 0)
                return log.status;
        return std::nullopt;
    }
};

// Keeps a single profile in memory and hands it to whoever asks. A test sets `stored` directly and
// reads `saves` to see whether the engine wrote it.
class FakeProfiles final : public ProfileReposity {
  public:
    Profile stored;
    int saves = 0;
    // Holds the reads, as a credential store that answers on a later turn.
    Gate gate;
    QCoro::Task<DataResponse<Profile>> getProfile() override
    {
        co_await gate.pass();
        // Copied after the gate, so a read that was held returns the profile as it is on release,
        // not as it was when asked for.
        co_return DataResponse<Profile>{.success = true, .data = stored};
    }
    QCoro::Task<void> saveProfile(Profile profile) override
    {
        stored = profile;
        // Counts each save, also one that stores an equal profile.
        ++saves;
        co_return;
    }
    // Reports that no setting is waiting to be sent, so the two methods below have nothing to keep
    // or forget.
    QCoro::Task<std::optional<DesktopSetting>> unsentDesktopSetting(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<void> keepUnsentDesktopSetting(QString, DesktopSetting) override { co_return; }
    QCoro::Task<void> forgetSentDesktopSetting(QString, DesktopSetting) override { co_return; }
};

// Goes through the real model, so a reply carries the fields and format that the model itself
// writes. The story and notebook overloads do the same.
inline QByteArray jsonOf(const Page& page)
{
    return json::dump(PageModel::fromEntity(page).toJson());
}
inline QByteArray jsonOf(const Story& story)
{
    return json::dump(StoryModel::fromEntity(story).toJson());
}
inline QByteArray jsonOf(const Notebook& notebook)
{
    return json::dump(NotebookModel::fromEntity(notebook).toJson());
}

// Picks the overload above that fits the item type and keeps the order of the list. An empty list
// stays empty.
template <typename T> QList<SyncItem> jsonOf(const QList<T>& items)
{
    QList<SyncItem> out;
    for (const T& item : items)
        out << jsonOf(item);
    return out;
}

// Without changes it stands for a pull that brings nothing but a new timestamp.
inline SyncReply<SyncPulledPayload> pulledReply(qint64 timestamp, SyncChangeMap changes = {},
                                                QString schemaVersion = QStringLiteral("1.0.0"))
{
    return SyncReply<SyncPulledPayload>::of(SyncPulledPayload{
        .timestamp = timestamp, .changes = changes, .schemaVersion = schemaVersion});
}

// Leaving out changes or delta, or passing {}, makes them absent, which is not the same as present
// but empty. Pass SyncChangeMap{} for an empty set.
inline SyncReply<SyncPushedPayload> pushedReply(qint64 timestamp,
                                                std::optional<SyncChangeMap> changes = {},
                                                std::optional<SyncChangeMap> delta = {},
                                                QString schemaVersion = QStringLiteral("1.0.0"))
{
    return SyncReply<SyncPushedPayload>::of(SyncPushedPayload{.changesApplied = true,
                                                              .timestamp = timestamp,
                                                              .schemaVersion = schemaVersion,
                                                              .changes = changes,
                                                              .deltaChanges = delta});
}

// A well-formed answer saying that the push was not applied. Use malformed for a reply that can't
// be read at all.
inline SyncReply<SyncPushedPayload> refusedReply()
{
    return SyncReply<SyncPushedPayload>::of(SyncPushedPayload{.changesApplied = false});
}

// The acknowledgement of a push: the server echoes what it applied.
inline SyncChangeMap echoOf(const SentPush& push)
{
    SyncChangeMap echo;
    // The three parts go in the order created, updated, deleted. Created and updated items are
    // sent whole as JSON, deleted ones only as ids.
    echo.notebooks = {jsonOf(push.notebooks.created), jsonOf(push.notebooks.updated),
                      push.notebooks.deletedIds};
    echo.stories = {jsonOf(push.stories.created), jsonOf(push.stories.updated),
                    push.stories.deletedIds};
    echo.pages = {jsonOf(push.pages.created), jsonOf(push.pages.updated), push.pages.deletedIds};
    return echo;
}

// Carries an exception in place of a payload. T can't be deduced from the argument, so it must be
// named, as in malformed<SyncPulledPayload>("bad").
template <typename T> SyncReply<T> malformed(const char* why)
{
    return SyncReply<T>::failed(std::make_exception_ptr(std::runtime_error(why)));
}

// The engine and what it works on.
struct SyncFixture {
    // Declared first because the channel and the use cases below are built from its parts. It is
    // also destroyed last, after everything that uses them.
    ReposityFixture f;
    FakeChannel channel{f.local, f.clock};
    FakeProfiles profiles;
    FakeScheduler scheduler;
    // Read at each check by the schedule, so a test can go offline in the middle of a run.
    bool online = true;
    // The channel takes the place of the sync repository in all three use cases, so they share its
    // log store and its connections.
    ScheduleSyncUseCase schedule{channel,
                                 f.notebooks,
                                 f.stories,
                                 f.pages,
                                 profiles,
                                 scheduler,
                                 [this]() -> QCoro::Task<bool> { co_return online; }};
    FirstSyncUseCase firstSync{f.notebooks, f.stories, f.pages, channel, profiles};
    StopScheduleSyncUseCase stop{channel};
    QList<SyncEvent> scheduleEvents;
    QList<SyncEvent> firstSyncEvents;
    QList<SyncAppliedPages> applied;
    // What each applied reply changed in all.
    QList<SyncAppliedPages> appliedItems;

    SyncFixture()
    {
        // Finishes without suspending, so the engine goes straight on where it would pause.
        auto noWait = [](int) -> QCoro::Task<void> { co_return; };
        schedule.setWait(noWait);
        firstSync.setWait(noWait);
        // A reply in one slice, unless a case slices it itself.
        schedule.setSliceTime(syncsteps::Slices::kWhole);
        firstSync.setSliceTime(syncsteps::Slices::kWhole);
        // Subscribed before any use case is started, so the lists also hold the first events of a
        // run.
        schedule.status().listen([this](const SyncEvent& e) { scheduleEvents << e; });
        firstSync.status().listen([this](const SyncEvent& e) { firstSyncEvents << e; });
        // Each stream first yields its empty initial value.
        auto onApplied = [this](const SyncAppliedPages& p) {
            if (!p.pageIds.isEmpty())
                applied << p;
        };
        schedule.appliedPages().listen(onApplied);
        firstSync.appliedPages().listen(onApplied);
        auto onItems = [this](const SyncAppliedPages& p) {
            // Tests the whole value and not pageIds alone, unlike the filter above.
            if (!p.isEmpty())
                appliedItems << p;
        };
        // Both use cases append to the same list, so its order is the order in which replies were
        // applied across the two.
        schedule.appliedItems().listen(onItems);
        firstSync.appliedItems().listen(onItems);
    }

    // Reduces events to their statuses in order, so a test can compare a run with a plain list.
    static QList<SyncStatus> statuses(const QList<SyncEvent>& events)
    {
        QList<SyncStatus> out;
        for (const SyncEvent& e : events)
            out << e.status;
        return out;
    }
    QList<SyncStatus> scheduleStatuses() const { return statuses(scheduleEvents); }
    QList<SyncStatus> firstSyncStatuses() const { return statuses(firstSyncEvents); }

    // Blocks until the schedule has started and throws if it did not, so a case never goes on
    // without a task. The fixture keeps no copy: the caller needs the returned handles to stop the
    // schedule.
    SyncTask start(const QString& userId)
    {
        const DataResponse<SyncTask> started =
            testsupport::waitFor(schedule.call({.userId = userId,
                                                .schemaVersion = QStringLiteral("1.0.0"),
                                                .type = SyncType::autoSync}));
        if (!started.success || !started.data)
            throw std::runtime_error("the schedule did not start");
        return *started.data;
    }
};

} // namespace testsupport
