#pragma once

// Start-up in a fresh working folder with fake platform services: the
// connectivity, the system's dark mode, the font loader, the file dialogs and
// the credential store (in memory, kept across restarts) are the test's.

#include "app/app/bootstrap.h"
#include "app/core/desktop/browser.h"
#include "app/core/desktop/system_appearance.h"
#include "app/core/global/global.h"
#include "app/core/network/connectivity.h"
#include "app/features/font/font_registry.h"
#include "app/features/profile/profile_cubit.h"
#include "data/datasources/local/key_value_store.h"
#include "data/datasources/local/local_database.h"
#include "data/datasources/local/preferences_data_source.h"
#include "data/reposities/profile_reposity_impl.h"
#include "domain/core/scheduler.h"
#include "platform/dialogs/open_file_dialog.h"
#include "platform/locator/service_locator.h"
#include "platform/secrets/memory_secret_store.h"
#include "support/fake_audio_players.h"
#include "support/fake_storage_permission.h"
#include "support/task_wait.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

class FakeConnectivity final : public Connectivity {
  public:
    ConnectivityResult result = ConnectivityResult::wifi;
    ConnectivityResult current() const override { return result; }
    void set(ConnectivityResult next)
    {
        result = next;
        Q_EMIT changed(next);
    }
};

class FakeAppearance final : public SystemAppearance {
  public:
    bool dark = false;
    bool isDarkMode() const override { return dark; }
};

class FakeBrowser final : public Browser {
  public:
    QList<QUrl> opened;
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return true;
    }
};

class FakeFontRegistry final : public FontRegistry {
  public:
    QStringList registered;
    bool accepts = true;
    bool registerFont(const QByteArray&, const QString& family) override
    {
        registered.append(family);
        return accepts;
    }
    bool isFont(const QByteArray&) const override { return accepts; }
};

class FakeOpenDialog final : public OpenFileDialog {
  public:
    std::optional<QString> answer;
    QList<FileTypeGroup> groups;
    QCoro::Task<std::optional<QString>> getOpenPath(QList<FileTypeGroup> g) override
    {
        groups = g;
        // A copy: QCoro moves from the value a co_return names.
        std::optional<QString> chosen = answer;
        co_return chosen;
    }
};

// Every save is cancelled. (Named apart from the repositories' fixture
// dialog, so that a test can use both fixtures.)
class CancellingSaveDialog final : public SaveFileDialog {
  public:
    QCoro::Task<std::optional<QString>> getSavePath(QList<FileTypeGroup>, QString) override
    {
        co_return std::nullopt;
    }
};

// The save dialog answered with `answer` (a path), or cancelled while it is
// none, as it is unless a test sets it.
class AnsweringSaveDialog final : public SaveFileDialog {
  public:
    std::optional<QString> answer;
    int calls = 0;
    QCoro::Task<std::optional<QString>> getSavePath(QList<FileTypeGroup>, QString) override
    {
        ++calls;
        // A copy: QCoro moves from the value a co_return names.
        std::optional<QString> chosen = answer;
        co_return chosen;
    }
};

// The credential store in memory, answering on a later turn of the event
// loop as a real one does (D-Bus): a read of the profile waits in the middle.
// With `hold` set it answers nothing until the test clears it, as a keyring
// whose prompt waits for the user; with `refuse` set every operation fails
// as a dismissed prompt does.
class DeferredSecretStore final : public SecretStore {
  public:
    bool hold = false;
    bool refuse = false;

    QCoro::Task<QString> read(QString name) override
    {
        Op op(this);
        co_await answer(name);
        co_return co_await _memory.read(name);
    }
    QCoro::Task<void> write(QString name, QString secret) override
    {
        Op op(this);
        co_await answer(name);
        co_await _memory.write(name, secret);
    }
    QCoro::Task<void> remove(QString name) override
    {
        Op op(this);
        co_await answer(name);
        co_await _memory.remove(name);
    }
    bool isPersistent() const override { return true; }
    int inFlight() const { return _inFlight; }

  private:
    QCoro::Task<void> answer(QString name)
    {
        do {
            co_await QCoro::sleepFor(std::chrono::milliseconds(hold ? 5 : 0));
        } while (hold);
        if (refuse)
            throw SecretStoreError(SecretStoreError::Kind::Failed,
                                   QStringLiteral("credential store: \"%1\": the prompt was "
                                                  "dismissed")
                                       .arg(name));
    }
    struct Op {
        explicit Op(DeferredSecretStore* store) : store(store) { ++store->_inFlight; }
        ~Op() { --store->_inFlight; }
        DeferredSecretStore* store;
    };
    MemorySecretStore _memory;
    int _inFlight = 0;
};

class AppFixture {
  public:
    QTemporaryDir dir;
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<FakeAppearance> appearance = std::make_shared<FakeAppearance>();
    std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
    std::shared_ptr<DeferredSecretStore> secrets = std::make_shared<DeferredSecretStore>();
    std::shared_ptr<FakeOpenDialog> openDialog = std::make_shared<FakeOpenDialog>();
    std::shared_ptr<AnsweringSaveDialog> saveDialog = std::make_shared<AnsweringSaveDialog>();
    std::shared_ptr<FakeFontRegistry> fonts = std::make_shared<FakeFontRegistry>();
    std::shared_ptr<FakeStoragePermission> storagePermission =
        std::make_shared<FakeStoragePermission>();
    // The ambience's players: a record of what they were asked to play.
    FakeAudioPlayers audio;
    // The sync's ticks; none is the real cron scheduler.
    std::shared_ptr<Scheduler> scheduler;
    QString systemLocaleName = QStringLiteral("en_US");
    std::unique_ptr<Bootstrap> bootstrap;

    AppFixture() : _previous(QDir::currentPath()) { QDir::setCurrent(dir.path()); }
    ~AppFixture()
    {
        stop();
        QDir::setCurrent(_previous);
    }

    QString dataFolder() const { return dir.path() + QStringLiteral("/data"); }

    BootstrapPlatform platform()
    {
        return BootstrapPlatform{
            .connectivity = connectivity,
            .appearance = appearance,
            .browser = browser,
            .secrets = secrets,
            .openDialog = openDialog,
            .saveDialog = saveDialog,
            .fonts = fonts,
            .storagePermission = storagePermission,
            .scheduler = scheduler,
            .systemLocaleName = [this] { return systemLocaleName; },
            .productType = [] { return QStringLiteral("linux"); },
            .versionText = [] { return QString(); },
            .audioPlayers = audio.factory(),
        };
    }

    // What stands on this run's services (a window) and goes before them.
    std::function<void()> beforeStop;

    void start()
    {
        // The services are one set for the whole process: the run of another
        // fixture ends first, as it would end on its own.
        if (AppFixture* other = std::exchange(live(), nullptr); other && other != this) {
            live() = other;
            other->stop();
        }
        stop();
        bootstrap = std::make_unique<Bootstrap>(platform());
        live() = this;
        testsupport::waitFor(bootstrap->init());
    }
    // Ends the run as the program does, then starts again on the same folder.
    void restart() { start(); }
    void stop()
    {
        // A fixture that is not running leaves alone the services another
        // one started: its window may still stand on them. (A test may also
        // make the start-up itself, without start.)
        if (live() != this && !bootstrap)
            return;
        if (beforeStop)
            beforeStop();
        // Saves started without waiting finish before their objects go: the
        // profile's queue first, then the credential store.
        if (ServiceLocator::instance().isRegistered<ProfileCubit>())
            testsupport::waitFor(ServiceLocator::instance().get<ProfileCubit>().getProfile());
        QTRY_COMPARE_WITH_TIMEOUT(secrets->inFlight(), 0, 5000);
        ServiceLocator::instance().reset();
        bootstrap.reset();
        Global::isConnected = false;
        Global::applicationDocumentPath.clear();
        live() = nullptr;
    }

    template <typename T> T& get() { return ServiceLocator::instance().get<T>(); }

    // What is stored, read as the next start-up will read it.
    Profile storedProfile()
    {
        KeyValueStore store(dataFolder());
        PreferencesDataSource preferences(store);
        ProfileReposityImpl profiles(preferences, *secrets);
        return *testsupport::waitFor(profiles.getProfile()).data;
    }
    void storeProfile(const Profile& profile)
    {
        QDir().mkpath(dataFolder());
        KeyValueStore store(dataFolder());
        PreferencesDataSource preferences(store);
        ProfileReposityImpl profiles(preferences, *secrets);
        testsupport::waitFor(profiles.saveProfile(profile));
    }
    // What a finished first sync of the user leaves on this machine: its own
    // record and the current log that the scheduled sync carries on from.
    // Without the current log the schedule takes the user for one still to
    // be synced first, and reports a failed sync as soon as a window opens.
    void storeFirstSync(const QString& userId)
    {
        auto db = LocalDatabase::open(dataFolder());
        // Pulls from now on: what the account held before counts as synced.
        const qint64 syncedAt = QDateTime::currentMSecsSinceEpoch();
        SyncLogModel first;
        first.id = QStringLiteral("5f0000000000000000000001");
        first.status = enumIndex(SyncStatus::finished);
        first.user = UserModel{};
        first.user->id = userId;
        first.lastPulledAt = 0;
        first.timestamp = syncedAt;
        first.currentSchemaVersion = QStringLiteral("1.0.0");
        first.lastSyncedSchemaVersion = first.currentSchemaVersion;
        first.enableSchemaVersion = QStringLiteral("0.0.0");
        SyncLogModel current = first;
        current.id = QStringLiteral("5f0000000000000000000002");
        current.status = enumIndex(SyncStatus::readyToPull);
        current.lastPulledAt = syncedAt;
        current.timestamp = 0;
        db->write([&] {
            db->syncLogs().put(first);
            db->syncLogs().put(current);
        });
    }
    // A profile that start-up takes as signed in.
    Profile storeSignedIn(const QString& userId, Profile profile = {})
    {
        profile.user.id = userId;
        profile.user.username = QStringLiteral("ann");
        profile.accessToken = QStringLiteral("token-of-ann");
        storeFirstSync(userId);
        storeProfile(profile);
        return profile;
    }

  private:
    // The fixture whose run the services are.
    static AppFixture*& live()
    {
        static AppFixture* running = nullptr;
        return running;
    }

    QString _previous;
};

} // namespace testsupport
