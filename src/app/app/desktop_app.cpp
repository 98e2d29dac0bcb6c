#include "app/app/desktop_app.h"

#include "app/app/desktop_app_reactions.h"
#include "app/app/main_window.h"
#include "app/core/global/global.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/notices/app_notices.h"
#include "app/core/routes/beamer_delegates.h"
#include "app/core/routes/routes.h"
#include "app/core/routes/screen_host.h"
#include "app/core/shortcuts/shortcut_registry.h"
#include "app/core/theme/theme_cubit.h"
#include "app/core/window/window_effect.h"
#include "app/core/window/window_manager.h"
#include "app/features/auth/pages/login_screen.h"
#include "app/features/search/widgets/search_dialog.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"
#include "app/l10n/localization_scope.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"
#include "core/clock.h"
#include "platform/locator/service_locator.h"

#include <QApplication>
#include <QKeySequence>
#include <QLocale>
#include <QMetaProperty>
#include <QVBoxLayout>

namespace {

template <typename T> T& get()
{
    return ServiceLocator::instance().get<T>();
}

QHash<QString, DesktopApp::ScreenBuilder>& screenBuilders()
{
    static QHash<QString, DesktopApp::ScreenBuilder> builders;
    return builders;
}

// The text of a message key, as the toasts of the state holders name them.
QString textOf(const QString& key)
{
    const QMetaObject& meta = UxLocalizations::staticMetaObject;
    const int index = meta.indexOfProperty(key.toLatin1().constData());
    if (index < 0)
        return key;
    const UxLocalizations l10n;
    return meta.property(index).readOnGadget(&l10n).toString();
}

ToastType toastTypeOf(ToastKind kind)
{
    switch (kind) {
    case ToastKind::success:
        return ToastType::success;
    case ToastKind::fail:
        return ToastType::fail;
    case ToastKind::info:
        break;
    }
    return ToastType::info;
}

} // namespace

void DesktopApp::setScreen(const QString& location, ScreenBuilder builder)
{
    screenBuilders().insert(location, std::move(builder));
}

void DesktopApp::maximizeOrRestore()
{
    WindowActions::maximizeOrRestore();
}

DesktopApp::DesktopApp() : DesktopApp(Options{}) {}

DesktopApp::DesktopApp(Options options)
    : _options(std::move(options)), _window(std::make_unique<MainWindow>())
{
    if (!_options.clock)
        _options.clock = &Clock::system();
    if (!_options.effect)
        _options.effect = std::make_shared<WindowEffect>();

    auto& theme = get<ThemeCubit>();
    auto& locale = get<LocaleCubit>();
    _scope = new LocalizationScope(locale.state().locale, _window.get());
    QLocale::setDefault(QLocale(locale.state().locale.toString()));
    CurrentTheme::set(theme.state().themeData);
    _setWindowEffect(theme.state().appTheme == AppThemes::dark);

    _screens = new ScreenHost([this](const QString& location) { return buildScreen(location); },
                              _window.get());
    auto* layout = new QVBoxLayout(_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_screens);
    _dialogs = new DialogHost(_window.get());
    _shortcuts = new ShortcutRegistry(_window.get());
    ShortcutRegistry::setInstance(_shortcuts);

    theme.listen(this, [this](const ThemeState& previous, const ThemeState& next) {
        if (previous.appTheme == next.appTheme)
            return;
        CurrentTheme::set(next.themeData);
        _setWindowEffect(next.appTheme == AppThemes::dark);
    });
    // Only a new language re-translates; a new country alone changes no text.
    locale.listen(this, [this](const LocaleState& previous, const LocaleState& next) {
        if (previous.locale.languageCode == next.locale.languageCode)
            return;
        _scope->setLocale(next.locale);
        QLocale::setDefault(QLocale(next.locale.toString()));
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    });

    auto& notices = get<AppNotices>();
    connect(&notices, &AppNotices::toastRequested, this,
            [this](ToastKind kind, const QString& key) {
                _dialogs->showToast(textOf(key), toastTypeOf(kind));
            });
    connect(&notices, &AppNotices::dismissRequested, this, [this] { _dialogs->closeTopmost(); });

    auto& router = get<BeamerDelegates>();
    connect(&router, &BeamerDelegates::locationChanged, this, &DesktopApp::showLocation);
    _reactions = std::make_unique<DesktopAppReactions>();
    bindShortcuts();
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden)
                    Q_EMIT paused();
            });

    if (_options.effect)
        _options.effect->hideWindowButtons();
    router.start();
    if (_options.show)
        _window->setUpAndShow();
}

DesktopApp::~DesktopApp()
{
    _reactions.reset();
    if (ShortcutRegistry::instance() == _shortcuts)
        ShortcutRegistry::setInstance(nullptr);
    // The window and everything in it go before the holders they watch.
    _window.reset();
}

void DesktopApp::showLocation(const QString& location)
{
    if (location == _screens->location() && _screens->screen())
        return;
    // Dialogs belong to the location they were opened on: none outlives it,
    // so a sign-out with dialogs open leaves none over the sign-in screen.
    _dialogs->routePopped(_screens->location());
    _dialogs->setCurrentRoute(location);
    _screens->showLocation(location);
}

QWidget* DesktopApp::buildScreen(const QString& location)
{
    if (const auto found = screenBuilders().find(location); found != screenBuilders().end())
        return found.value()(*_options.clock);
    if (location == Routes::login)
        return new LoginScreen(*_options.clock);
    QWidget* screen = nullptr;
    if (location == Routes::firstSync) {
        screen = new DesktopMainScaffold(
            {.showSideMenu = false,
             .titleBarActions = DesktopMainScaffold::backgroundScreenActions(),
             .animatedBackground = true});
        screen->setObjectName(QStringLiteral("firstSyncScreen"));
    } else {
        screen = new DesktopMainScaffold({.showSideMenu = true});
        screen->setObjectName(QStringLiteral("writingScreen"));
    }
    return screen;
}

void DesktopApp::bindShortcuts()
{
    QWidget* window = _window.get();
#ifdef Q_OS_WIN
    _shortcuts->bind(QKeySequence(Qt::Key_F11), window, [] { DesktopApp::maximizeOrRestore(); });
#endif
    _shortcuts->bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), window,
                     [] { get<ThemeCubit>().toggle(); });
    _shortcuts->bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H), window,
                     [] { get<SideMenuCubit>().toggle(); });
    _shortcuts->bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), window, [] {
        StyledDialog::dismiss();
        showSearchDialog();
    });
    _shortcuts->bind(QKeySequence(Qt::Key_Escape), window, [] { StyledDialog::dismiss(); });
}

void DesktopApp::_setWindowEffect(bool dark)
{
    if (!Global::isEnableWindowEffect || !_options.effect)
        return;
    _options.effect->setEffect(dark ? Global::windowEffectDark() : Global::windowEffectLight());
}
