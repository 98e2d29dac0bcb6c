#pragma once

#include "app/core/routes/beamer_delegates.h"
#include "app/features/audio/audio_player.h"
#include "app/l10n/ux_locale.h"
#include "domain/core/failure.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class AppNotices;
class Browser;
class Clock;
class Connectivity;
class FontRegistry;
class OpenFileDialog;
class SaveFileDialog;
class Scheduler;
class SecretStore;
class StoragePermission;
class SystemAppearance;

// The platform services start-up hands on. Each one left empty is the real
// one; tests put fakes in.
struct BootstrapPlatform {
    std::shared_ptr<Connectivity> connectivity;
    std::shared_ptr<SystemAppearance> appearance;
    std::shared_ptr<Browser> browser;
    std::shared_ptr<SecretStore> secrets;
    std::shared_ptr<OpenFileDialog> openDialog;
    std::shared_ptr<SaveFileDialog> saveDialog;
    std::shared_ptr<FontRegistry> fonts;
    std::shared_ptr<StoragePermission> storagePermission;
    // The sync engine's ticks.
    std::shared_ptr<Scheduler> scheduler;
    const Clock* clock = nullptr;
    // The system locale's name, "de_DE" (QLocale::system() when empty).
    std::function<QString()> systemLocaleName;
    // The operating system's kind ("windows", "macos", "linux"...) and version
    // text, for the window-effect rule (QSysInfo when empty).
    std::function<QString()> productType;
    std::function<QString()> versionText;
    // The ambience's players (Qt Multimedia's when empty).
    AudioPlayerFactory audioPlayers;
};

// From the entry point to the first route: fills Global, builds the data
// layer and registers every service (initializeDependencies), then builds
// the app-wide state holders from the stored profile (init) and freezes the
// service locator.
class Bootstrap {
  public:
    explicit Bootstrap(BootstrapPlatform platform = {});
    ~Bootstrap();

    QCoro::Task<void> initializeDependencies();
    QCoro::Task<void> init();

    // What init chose.
    QString firstRoute() const { return _firstRoute; }
    UxLocale locale() const { return _locale; }

    // The language rule for the system's locale name: "zh..." gives zh_CN,
    // any other name en_US, an empty name zh_CN.
    static UxLocale localeFromSystemName(const QString& name);
    static bool isWindowEffectEnabled(const QString& productType, const QString& versionText);

  private:
    static void _onDioError(Failure failure);
    static void _routeListener(const RouteInformation& information, BeamerDelegates& delegate);
    void _registerPlatform();

    BootstrapPlatform _platform;
    QString _firstRoute;
    UxLocale _locale;
};
