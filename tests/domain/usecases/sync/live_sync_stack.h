/*
 * Drives real sync use cases against a service and turns their asynchronous runs into blocking
 * calls with a plain result. signIn comes first, because the user id it stores goes into the
 * parameters of each sync and into the log lookups. runFirstSync and startSchedule then start the
 * engine. The status listeners append to two lists that are not cleared here, so a wait compares a
 * count taken before the action with the count after it.
 */
#pragma once

// The real data layer of one machine over one data folder, joined to the
// stand-in service: the cookie store and credentials in memory, the HTTP
// client, the web API with its sync channel, the repositories and the three
// sync use cases. The schedule's ticks come from a scheduler that the caller
// fires, the engine's fixed waits take no time and "online" is a switch.

#include "core/clock.h"
#include "data/datasources/local/key_value_store.h"
#include "data/datasources/local/local_data_source.h"
#include "data/datasources/local/local_database.h"
#include "data/datasources/local/preferences_data_source.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/token_interceptor.h"
#include "data/reposities/notebook_reposity_impl.h"
#include "data/reposities/page_reposity_impl.h"
#include "data/reposities/profile_reposity_impl.h"
#include "data/reposities/story_reposity_impl.h"
#include "data/reposities/sync_reposity_impl.h"
#include "data/reposities/user_reposity_impl.h"
#include "domain/usecases/auth/login_usecase.h"
#include "domain/usecases/sync/first_sync_usecase.h"
#include "domain/usecases/sync/schedule_sync_usecase.h"
#include "domain/usecases/sync/stop_schedule_sync_usecase.h"
#include "domain/usecases/writing/fetch_page_usecase.h"
#include "platform/secrets/memory_secret_store.h"
#include "support/task_wait.h"

#include "support/fake_scheduler.h"

#include <QDir>
#include <QTest>

#include <memory>
#include <vector>

namespace testsupport {

// Sent as the schema version in the parameters of the first sync, the schedule and its stop.
inline constexpr const char* kLiveSchemaVersion = "1.0.0";

// Callbacks given to the members capture this, so the object has to stay where it was built. The
// unique_ptr member rules out copying, and the declared destructor means no move is generated.
class LiveSyncStack {
  public:
    // The initialisers run in the order of the member declarations, not in the order written here.
    // A member that is passed to another one must therefore be declared above it.
    LiveSyncStack(const QString& folder, const AppSettings& settings)
        : _folder(folder), _made(QDir().mkpath(folder)),
          jar(folder + QStringLiteral("/.cookies/"), secrets, TokenInterceptor::kCookie),
          api(
              http, jar, [this](Failure failure) { reports.append(failure); }, settings,
              ApiDataSourceOptions{
                  .isConnected = [this]() -> QCoro::Task<bool> { co_return online; },
                  .dataFolder = folder,
                  .syncSocket = {.reconnectionDelayMs = 1, .reconnectionDelayMaxMs = 1}}),
          database(LocalDatabase::open(folder)), local(*database), store(folder),
          preferences(store), users(local, api), pages(local, &api, nullptr, Clock::system()),
          stories(local, pages, nullptr, Clock::system()),
          notebooks(local, stories, nullptr, Clock::system()), profiles(preferences, secrets),
          syncs(local, &api, Clock::system()), login(users, profiles),
          schedule(syncs, notebooks, stories, pages, profiles, scheduler,
                   [this]() -> QCoro::Task<bool> { co_return online; }),
          firstSync(notebooks, stories, pages, syncs, profiles), stop(syncs), fetchPage(pages)
    {
        schedule.setWait([](int) -> QCoro::Task<void> { co_return; });
        // Only the status is kept, so the message of an event can't be read back from these lists.
        schedule.status().listen([this](const SyncEvent& e) { scheduleEvents.append(e.status); });
        firstSync.status().listen([this](const SyncEvent& e) { firstSyncEvents.append(e.status); });
    }
    // Ends running work while the members are still alive. The body runs before the use cases,
    // repositories and database are destroyed, so what it stops can't reach them half torn down.
    ~LiveSyncStack()
    {
        firstSync.cancel();
        if (running.task)
            running.task->cancel();
        if (running.socket)
            running.socket->dispose();
    }

    // Read anew at each connectivity check by both the web API and the schedule, so a flip takes
    // effect from the next check.
    bool online = true;
    QList<Failure> reports;
    QList<SyncStatus> scheduleEvents;
    QList<SyncStatus> firstSyncEvents;
    // The handles of the one schedule started last. A second startSchedule overwrites them, so
    // call stopSchedule in between or the destructor can no longer reach the first one.
    SyncTask running;
    QString userId;

  private:
    QString _folder;
    // Stands directly after _folder so that mkpath runs before the cookie jar, the database and
    // the store are given the folder.
    bool _made;

  public:
    // From here down the order goes from storage and network to repositories to use cases.
    // Destruction runs in reverse, so the use cases go first and the database outlives everything
    // built on it.
    MemorySecretStore secrets;
    PersistentCookieJar jar;
    HttpClient http;
    ApiDataSource api;
    std::unique_ptr<LocalDatabase> database;
    LocalDataSource local;
    KeyValueStore store;
    PreferencesDataSource preferences;
    UserReposityImpl users;
    PageReposityImpl pages;
    StoryReposityImpl stories;
    NotebookReposityImpl notebooks;
    ProfileReposityImpl profiles;
    SyncReposityImpl syncs;
    LoginUseCase login;
    FakeScheduler scheduler;
    ScheduleSyncUseCase schedule;
    FirstSyncUseCase firstSync;
    StopScheduleSyncUseCase stop;
    FetchPageUseCase fetchPage;

    QString folder() const { return _folder; }

    // On failure userId keeps its earlier value, so a refused second sign-in leaves the stack
    // working for the first user.
    bool signIn(const QString& username, const QString& password)
    {
        const DataResponse<User> user = testsupport::waitFor(
            login.call(LoginParams{.username = username, .password = password}));
        if (!user.success || !user.data)
            return false;
        userId = user.data->id;
        return true;
    }

    // Task and socket stay unset here; stopSchedule fills them in on its own copy.
    SyncParams params() const
    {
        return SyncParams{.userId = userId,
                          .schemaVersion = QString::fromLatin1(kLiveSchemaVersion),
                          .type = SyncType::autoSync};
    }

    static int count(const QList<SyncStatus>& events, SyncStatus status)
    {
        return int(events.count(status));
    }

    // Starts a first sync and waits for its end: true when it finished.
    bool runFirstSync(int timeoutMs = 20000)
    {
        // Both counts are taken before the call, since events may arrive while it is still
        // running. With one finished sync already in the list, the wait ends at a second
        // firstSyncFinished, not at the old one.
        const int finished = count(firstSyncEvents, SyncStatus::firstSyncFinished);
        const int errors = count(firstSyncEvents, SyncStatus::error);
        if (!testsupport::waitFor(firstSync.call(params())).success)
            return false;
        (void)QTest::qWaitFor(
            [&] {
                return count(firstSyncEvents, SyncStatus::firstSyncFinished) > finished ||
                       count(firstSyncEvents, SyncStatus::error) > errors;
            },
            timeoutMs);
        // The wait also ends on an error, so its own result says nothing about success. Counting
        // again does: an error or a timeout leaves the count at its old value and gives false.
        return count(firstSyncEvents, SyncStatus::firstSyncFinished) > finished;
    }

    // Starts the schedule; its first step runs at once.
    bool startSchedule()
    {
        const DataResponse<SyncTask> started = testsupport::waitFor(schedule.call(params()));
        if (!started.success || !started.data)
            return false;
        // Kept for stopSchedule and the destructor, which both need the task and the socket.
        running = *started.data;
        return true;
    }
    bool stopSchedule()
    {
        SyncParams stopping = params();
        stopping.task = running.task;
        stopping.socket = running.socket;
        // Cleared before the stop runs, so the destructor won't cancel or dispose the same handles
        // again. This holds even when the stop fails.
        running = {};
        return testsupport::waitFor(stop.call(stopping)).success;
    }

    // Waits until the schedule has reported `status` more often than `seen`
    // times.
    bool waitForStatus(SyncStatus status, int seen, int timeoutMs = 20000)
    {
        // Returns at once if the count is already above `seen`. Take that number before the action
        // that causes the event.
        return QTest::qWaitFor([&] { return count(scheduleEvents, status) > seen; }, timeoutMs);
    }
    int seen(SyncStatus status) const { return count(scheduleEvents, status); }

    // From a log that waits for the next pull (or a finished one): ticks
    // until the cycle after it has finished.
    bool cycle(int timeoutMs = 20000)
    {
        // Taken before the ticks: with 2 finished cycles so far, the wait needs a third.
        const int finished = seen(SyncStatus::finished);
        // A finished log needs one tick more than one that waits for its pull. Without a current
        // log only the single tick below is fired.
        if (const auto log = currentLog(); log && log->status == SyncStatus::finished)
            scheduler.tick();
        scheduler.tick();
        return waitForStatus(SyncStatus::finished, finished, timeoutMs);
    }

    // Empty when the user has no current log.
    std::optional<SyncLog> currentLog()
    {
        return testsupport::waitFor(syncs.getLastByUser(userId)).data;
    }
    // Dereferences the result without a check, so the read has to succeed.
    QList<SyncLog> logs() { return *testsupport::waitFor(syncs.getListByUser(userId)).data; }

    std::optional<Page> page(const QString& id) { return testsupport::waitFor(pages.get(id)).data; }

    // The writing screen's save of a typed text.
    bool edit(const QString& id, const QString& content)
    {
        std::optional<Page> stored = page(id);
        if (!stored)
            return false;
        // An on-demand page is fetched before it is edited. If the fetch fails, nothing is written
        // and the page stays on demand.
        if (stored->syncStatus == SyncItemStatus::onDemand &&
            !testsupport::waitFor(fetchPage.call(id)).success)
            return false;
        // Read again because the fetch may have changed the stored page. Saving the copy from
        // before it would write the old fields back.
        stored = page(id);
        stored->content = content;
        stored->syncStatus = SyncItemStatus::updated;
        return testsupport::waitFor(pages.update(*stored)).success;
    }

    // A failed read and a page without versions both give an empty list.
    QStringList versionTexts(const QString& id)
    {
        QStringList out;
        const DataResponse<QList<PageVersion>> versions =
            testsupport::waitFor(pages.getVersionList(id));
        if (versions.data)
            for (const PageVersion& v : *versions.data)
                out << v.content;
        return out;
    }
};

} // namespace testsupport
