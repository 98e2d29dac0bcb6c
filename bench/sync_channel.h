#pragma once

// The sync engine's channel and neighbours for the benchmarks, with the
// network left out: a channel that connects at once and records what is
// sent, a profile store in memory, and a scheduler that ticks when the
// bench says so.

#include "core/app_settings.h"
#include "data/datasources/local/local_data_source.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/token_interceptor.h"
#include "data/reposities/sync_reposity_impl.h"
#include "domain/core/scheduler.h"
#include "domain/reposities/profile_reposity.h"
#include "platform/secrets/memory_secret_store.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace benchsupport {

class NoSocket final : public SyncSocket {
  public:
    void dispose() override {}
    void onConnectError(std::function<void(QString, bool)>) override {}
    void onConnectTimeout(std::function<void()>) override {}
    void onDisconnect(std::function<void(QString)>) override {}
};

// The web API's data source of a signed-out machine: the sync client has no
// socket, so a push is encoded and then goes nowhere.
struct OfflineApi {
    QTemporaryDir dir;
    MemorySecretStore secrets;
    PersistentCookieJar jar{dir.path() + QStringLiteral("/.cookies"), secrets,
                            TokenInterceptor::kCookie};
    HttpClient http;
    ApiDataSource api{
        http, jar, [](Failure) {}, AppSettings::current(),
        ApiDataSourceOptions{.isConnected = []() -> QCoro::Task<bool> { co_return false; },
                             .dataFolder = dir.path()}};
};

// The sync log store with the channel replaced: connects at once, records
// the pulls, and encodes each push as the real one does before recording it.
class Channel final : public SyncReposityImpl {
  public:
    Channel(LocalDataSource& local, ApiDataSource* api) : SyncReposityImpl(local, api) {}

    PulledHandler onPulled;
    PushedHandler onPushed;
    int pulls = 0;
    std::optional<SyncChange<Page>> pushedPages;
    // Run after each pull and push is sent: the account's answer, say.
    std::function<void()> afterPull;
    std::function<void()> afterPush;

    QCoro::Task<DataResponse<std::shared_ptr<SyncSocket>>> connect(PulledHandler pulled, QString,
                                                                   PushedHandler pushed) override
    {
        onPulled = std::move(pulled);
        onPushed = std::move(pushed);
        co_return DataResponse<std::shared_ptr<SyncSocket>>{.success = true,
                                                            .data = std::make_shared<NoSocket>()};
    }
    void pull(qint64, QString, QString) override
    {
        ++pulls;
        if (afterPull)
            afterPull();
    }
    void push(qint64 lastPulledAt, SyncChange<Notebook> notebooks, SyncChange<Page> pages,
              SyncChange<Story> stories, QString userId) override
    {
        SyncReposityImpl::push(lastPulledAt, notebooks, pages, stories, userId);
        pushedPages = pages;
        if (afterPush)
            afterPush();
    }
};

class Profiles final : public ProfileReposity {
  public:
    Profile stored;
    QCoro::Task<DataResponse<Profile>> getProfile() override
    {
        co_return DataResponse<Profile>{.success = true, .data = stored};
    }
    QCoro::Task<void> saveProfile(Profile profile) override
    {
        stored = profile;
        co_return;
    }
    QCoro::Task<std::optional<DesktopSetting>> unsentDesktopSetting(QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<void> keepUnsentDesktopSetting(QString, DesktopSetting) override { co_return; }
    QCoro::Task<void> forgetSentDesktopSetting(QString, DesktopSetting) override { co_return; }
};

// Ticks when the bench says so.
class ManualScheduler final : public Scheduler {
  public:
    struct Job final : ScheduledJob {
        std::function<void()> onTick;
        void cancel() override { onTick = {}; }
    };
    std::shared_ptr<Job> job;

    std::shared_ptr<ScheduledJob> schedule(const QString&, std::function<void()> onTick) override
    {
        job = std::make_shared<Job>();
        job->onTick = std::move(onTick);
        return job;
    }
    void tick()
    {
        if (job && job->onTick) {
            auto step = job->onTick;
            step();
        }
    }
};

} // namespace benchsupport
