/*
 * Lets a benchmark start the whole program with no desktop or network behind it. One function
 * fills a folder with the database and the saved profile, the other bundles stub services with
 * fixed answers around a credential store. The two meet in that store: the profile is saved
 * through it, so a signed-in start needs the same store in its platform. Write the folder first,
 * then start on it.
 */
#pragma once

// The machine of the start-up benchmarks: fake platform services that answer
// at once (offline, light, no browser, no fonts, no files), and a data folder
// of a signed-in user with 10,000 pages of 2 KB whose first sync is done.

#include "app/app/bootstrap.h"
#include "app/core/desktop/browser.h"
#include "app/core/desktop/system_appearance.h"
#include "app/core/network/connectivity.h"
#include "app/features/font/font_registry.h"
#include "data/datasources/local/key_value_store.h"
#include "data/datasources/local/local_database.h"
#include "data/datasources/local/preferences_data_source.h"
#include "data/reposities/profile_reposity_impl.h"
#include "platform/dialogs/open_file_dialog.h"
#include "platform/dialogs/save_file_dialog.h"
#include "platform/secrets/secret_store.h"

#include <QDir>

#include <QCoro/QCoroTask>

namespace benchmachine {

constexpr int kPages = 10000;
// Pages, sync log and profile all carry this id; if one differed, the rows would no longer belong
// to the signed-in user.
const QString kUser = QStringLiteral("5f00000000000000000000aa");

class Offline final : public Connectivity {
  public:
    ConnectivityResult current() const override { return ConnectivityResult::none; }
};
class Light final : public SystemAppearance {
  public:
    bool isDarkMode() const override { return false; }
};
class NoBrowser final : public Browser {
  public:
    bool open(const QUrl&) override { return false; }
};
class NoFonts final : public FontRegistry {
  public:
    // Reports success without registering anything, so text keeps the fonts Qt already has.
    bool registerFont(const QByteArray&, const QString&) override { return true; }
    bool isFont(const QByteArray&) const override { return true; }
};
class NoFile final : public OpenFileDialog, public SaveFileDialog {
  public:
    QCoro::Task<std::optional<QString>> getOpenPath(QList<OpenFileDialog::FileTypeGroup>) override
    {
        // A QCoro task runs as soon as it is called, so this one is finished before the caller
        // awaits it.
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> getSavePath(QList<SaveFileDialog::FileTypeGroup>,
                                                    QString) override
    {
        co_return std::nullopt;
    }
};

// The fake platform around a credential store.
inline BootstrapPlatform platformWith(std::shared_ptr<SecretStore> secrets)
{
    // One object fills both dialog slots, since it implements both interfaces.
    auto files = std::make_shared<NoFile>();
    return BootstrapPlatform{
        .connectivity = std::make_shared<Offline>(),
        .appearance = std::make_shared<Light>(),
        .browser = std::make_shared<NoBrowser>(),
        .secrets = std::move(secrets),
        .openDialog = files,
        .saveDialog = files,
        .fonts = std::make_shared<NoFonts>(),
        .systemLocaleName = [] { return QStringLiteral("en_US"); },
        .productType = [] { return QStringLiteral("linux"); },
        .versionText = [] { return QString(); },
    };
}

// Writes the signed-in machine into `folder` (the data folder), its token
// into `secrets`.
inline void writeSignedIn(const QString& folder, SecretStore& secrets)
{
    QDir().mkpath(folder);
    // Stays open until the function returns, after the profile is saved.
    auto db = LocalDatabase::open(folder);
    // Copies of a QString share one buffer, so the pages built below do not each allocate their
    // text.
    const QString text = QString(2048, u'w');
    db->write([&] {
        for (int i = 0; i < kPages; ++i) {
            PageModel p;
            p.id = QStringLiteral("p%1").arg(i);
            p.author = UserModelConverter::fromStored(kUser);
            // Spreads the pages over 50 stories of 200 each: p0, p50 and p100 go to s0, p123 to
            // s23. Only the pages name these stories; no story rows are written.
            p.story = StoryModelConverter::fromStored(QStringLiteral("s%1").arg(i % 50));
            p.title = QStringLiteral("Page %1").arg(i);
            p.content = text;
            db->pages().put(p);
        }
        SyncLogModel log;
        log.id = QStringLiteral("5f0000000000000000000001");
        log.status = enumIndex(SyncStatus::finished);
        log.user = UserModelConverter::fromStored(kUser);
        db->syncLogs().put(log);
    });
    KeyValueStore store(folder);
    PreferencesDataSource preferences(store);
    ProfileReposityImpl profiles(preferences, secrets);
    Profile profile;
    profile.user.id = kUser;
    profile.user.username = QStringLiteral("ann");
    profile.accessToken = QStringLiteral("token");
    profile.desktopSetting = DesktopSetting{};
    // Blocks until the save has ended, because the task works on the locals above, which are
    // destroyed on return.
    QCoro::waitFor(profiles.saveProfile(profile));
}

} // namespace benchmachine
