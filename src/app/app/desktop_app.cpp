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
#include "app/features/audio/audio_cubit.h"
#include "app/features/auth/pages/login_screen.h"
#include "app/features/editor/keymap_dialog.h"
#include "app/features/search/widgets/search_dialog.h"
#include "app/features/setting/pages/setting_dialog.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"
#include "app/features/sync/pages/first_sync_screen.h"
#include "app/features/sync/sync_cubit.h"
#include "app/l10n/localization_scope.h"
#include "app/l10n/message_text.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/confirm_dialog.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"
#include "core/clock.h"
#include "platform/locator/service_locator.h"

#include "core/utils/fire_and_forget.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QKeySequence>
#include <QLocale>
#include <QVBoxLayout>

#include <utility>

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

PendingSaveFlusher& pendingSaveFlusher()
{
    static PendingSaveFlusher flusher;
    return flusher;
}

UnstoredCheck& unstoredCheck()
{
    static UnstoredCheck check;
    return check;
}

// The system asked the program to end: the quit closes the window without
// asking (nobody may be there to answer).
bool& endingOnRequest()
{
    static bool ending = false;
    return ending;
}

QCoro::Task<void> flushThenSignal(std::shared_ptr<bool> done, QPointer<QEventLoop> loop)
{
    try {
        QCoro::Task<void> flushed = DesktopApp::flushPendingSave();
        co_await std::move(flushed);
    } catch (...) {
        Logger::error(QStringLiteral("the last edit could not be stored"),
                      std::current_exception());
    }
    *done = true;
    if (loop)
        loop->quit();
}

QCoro::Task<void> flushThenQuit()
{
    QCoro::Task<void> flushed = DesktopApp::flushPendingSave();
    co_await std::move(flushed);
    // Nobody is there to be asked: the log keeps what the run ends without.
    if (const std::optional<UnstoredText> unstored = DesktopApp::unstoredText())
        Logger::error(QStringLiteral("asked to end, the store did not take %1")
                          .arg(unstored->summary),
                      unstored->reasonKey);
    endingOnRequest() = true;
    QCoreApplication::quit();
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

void DesktopApp::setPendingSaveFlusher(PendingSaveFlusher flusher)
{
    pendingSaveFlusher() = std::move(flusher);
}

void DesktopApp::setUnstoredCheck(UnstoredCheck check)
{
    unstoredCheck() = std::move(check);
}

std::optional<UnstoredText> DesktopApp::unstoredText()
{
    const UnstoredCheck check = unstoredCheck();
    return check ? check() : std::nullopt;
}

QCoro::Task<void> DesktopApp::flushPendingSave()
{
    const PendingSaveFlusher flusher = pendingSaveFlusher();
    if (!flusher)
        co_return;
    QCoro::Task<void> flushed = flusher();
    co_await std::move(flushed);
}

bool DesktopApp::flushPendingSaveNow(int timeoutMs)
{
    if (!pendingSaveFlusher())
        return true;
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    fireAndForget(flushThenSignal(done, &loop));
    if (!*done)
        loop.exec();
    return *done;
}

void DesktopApp::flushAndQuit()
{
    // Asked again while the last edit is being stored: the end of the run
    // still waits for it, within its bound.
    static bool asked = false;
    if (std::exchange(asked, true)) {
        endingOnRequest() = true;
        QCoreApplication::quit();
        return;
    }
    fireAndForget(flushThenQuit(), QStringLiteral("the last edit could not be stored"));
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
                _dialogs->showToast(messageText(key), toastTypeOf(kind));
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
    // Paused, the white noise ends; the typing sounds stay as they are.
    connect(this, &DesktopApp::paused, this, [] {
        if (ServiceLocator::instance().isRegistered<AudioCubit>())
            get<AudioCubit>().stop();
    });

    // Closing the window starts storing the last edit; the end of the run
    // (the last window closed, a quit from anywhere) waits until it is stored.
    _window->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { flushPendingSaveNow(); });

    if (_options.effect)
        _options.effect->hideWindowButtons();
    router.start();
    if (_options.show)
        _window->setUpAndShow();
}

DesktopApp::~DesktopApp()
{
    // The schedule and every socket end with the window, without waiting.
    if (ServiceLocator::instance().isRegistered<SyncCubit>())
        get<SyncCubit>().dispose();
    _reactions.reset();
    if (ShortcutRegistry::instance() == _shortcuts)
        ShortcutRegistry::setInstance(nullptr);
    // The window and everything in it go before the holders they watch.
    _window.reset();
}

bool DesktopApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window.get() && event->type() == QEvent::Close) {
        // Closed with everything stored (or agreed to lose the rest): the
        // end of the run stores whatever came since.
        if (_closeAgreed || endingOnRequest() || !unstoredText()) {
            fireAndForget(flushPendingSave(), QStringLiteral("the last edit could not be stored"));
            return QObject::eventFilter(watched, event);
        }
        event->ignore();
        if (!_closeAsking)
            fireAndForget(_closeWhenStored(), QStringLiteral("the window could not close"));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<void> DesktopApp::_closeWhenStored()
{
    QPointer<DesktopApp> self(this);
    _closeAsking = true;
    QCoro::Task<void> flushed = flushPendingSave();
    co_await std::move(flushed);
    if (!self)
        co_return;
    const std::optional<UnstoredText> unstored = unstoredText();
    if (!unstored) {
        _closeAsking = false;
        _closeAgreed = true;
        _closeOnceReturned();
        co_return;
    }
    // The writer may copy the text out of the editor before it goes.
    const QString question = messageText(unstored->reasonKey) + QStringLiteral("\n\n") +
                             UxLocalizations().unstoredCloseConfirm();
    auto* dialog = new ConfirmDialog(question, [self] {
        if (!self)
            return;
        self->_closeAgreed = true;
        self->_closeOnceReturned();
    });
    dialog->setObjectName(QStringLiteral("unstoredCloseDialog"));
    connect(dialog, &QObject::destroyed, this, [this] { _closeAsking = false; });
    StyledDialog::show(dialog);
}

void DesktopApp::_closeOnceReturned()
{
    // The flush may have finished inside the close event that started it,
    // and Qt ignores a close asked while one is under way: that first one
    // was refused, so the window would stay. Asked once the event loop has
    // it back, the close starts afresh.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (_window)
                _window->close();
        },
        Qt::QueuedConnection);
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
    if (location == Routes::firstSync)
        return new FirstSyncScreen(get<SyncCubit>());
    auto* screen = new DesktopMainScaffold({.showSideMenu = true});
    screen->setObjectName(QStringLiteral("writingScreen"));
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
    _shortcuts->bind(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K), window, [] {
        StyledDialog::dismiss();
        showSettingDialog();
    });
    _shortcuts->bind(QKeySequence(Qt::Key_F1), window, [] {
        StyledDialog::dismiss();
        showKeymapDialog();
    });
    _shortcuts->bind(QKeySequence(Qt::Key_Escape), window, [] { StyledDialog::dismiss(); });
}

void DesktopApp::_setWindowEffect(bool dark)
{
    if (!Global::isEnableWindowEffect || !_options.effect)
        return;
    _options.effect->setEffect(dark ? Global::windowEffectDark() : Global::windowEffectLight());
}
