/*
 * Builds the program's objects and registers them in one shared service locator. The constructor
 * fills in the platform services that were not given; init then builds the data layer and use
 * cases, reads the stored profile, derives the first route, locale, theme and font from it, and
 * registers the state holders. The order matters: a service fetched with get while building must
 * be registered already, whereas the callbacks look theirs up when they run and so may name
 * services registered later. Freezing the locator ends the work.
 */
#include "app/app/bootstrap.h"

#include "app/core/desktop/browser.h"
#include "app/core/desktop/desktop_open_file_dialog.h"
#include "app/core/desktop/desktop_save_file_dialog.h"
#include "app/core/desktop/storage_permission.h"
#include "app/core/desktop/system_appearance.h"
#include "app/core/error/error_bloc.h"
#include "app/core/global/global.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/network/connectivity.h"
#include "app/core/network/network_cubit.h"
#include "app/core/notices/app_notices.h"
#include "app/core/profile/profile_keeper.h"
#include "app/core/routes/navigation_cubit.h"
#include "app/core/routes/routes.h"
#include "app/core/theme/theme_cubit.h"
#include "app/core/timing/delays.h"
#include "app/core/vendor/vendor_cubit.h"
#include "app/features/audio/audio_cubit.h"
#include "app/features/audio/qt_audio_players.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/font/font_cubit.h"
#include "app/features/font/font_registry.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/sync/sync_cubit.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/replaced_pages_cubit.h"
#include "app/features/writing/writing_bloc.h"
#include "core/app_settings.h"
#include "core/clock.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/helper.h"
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
#include "data/reposities/utility_reposity_impl.h"
#include "data/scheduler/cron_scheduler_impl.h"
#include "domain/usecases/auth/auto_login_usecase.h"
#include "domain/usecases/auth/login_usecase.h"
#include "domain/usecases/auth/logout_usecase.h"
#include "domain/usecases/profile/clear_profile_usecase.h"
#include "domain/usecases/profile/get_profile_usecase.h"
#include "domain/usecases/profile/save_profile_usecase.h"
#include "domain/usecases/profile/send_desktop_setting_usecase.h"
#include "domain/usecases/sync/first_sync_usecase.h"
#include "domain/usecases/sync/schedule_sync_usecase.h"
#include "domain/usecases/sync/stop_schedule_sync_usecase.h"
#include "domain/usecases/utility/download_usecase.h"
#include "domain/usecases/utility/upload_image_qiniu_usecase.h"
#include "domain/usecases/writing/clear_restore_page_list_usecase.h"
#include "domain/usecases/writing/count_on_demand_pages_usecase.h"
#include "domain/usecases/writing/create_writing_item_usecase.h"
#include "domain/usecases/writing/delete_writing_item_usecase.h"
#include "domain/usecases/writing/export_notebook_usecase.h"
#include "domain/usecases/writing/export_page_usecase.h"
#include "domain/usecases/writing/export_story_usecase.h"
#include "domain/usecases/writing/fetch_page_usecase.h"
#include "domain/usecases/writing/get_notebook_list_by_user_usecase.h"
#include "domain/usecases/writing/get_page_list_by_parent_usecase.h"
#include "domain/usecases/writing/get_page_list_by_story_usecase.h"
#include "domain/usecases/writing/get_page_version_list_usecase.h"
#include "domain/usecases/writing/get_recent_page_list_usecase.h"
#include "domain/usecases/writing/get_recent_page_usecase.h"
#include "domain/usecases/writing/get_restore_page_list_usecase.h"
#include "domain/usecases/writing/get_story_list_by_notebook_usecase.h"
#include "domain/usecases/writing/get_writing_item_usecase.h"
#include "domain/usecases/writing/restore_page_usecase.h"
#include "domain/usecases/writing/search_page_usecase.h"
#include "domain/usecases/writing/update_writing_item_usecase.h"
#include "domain/usecases/writing/upload_page_usecase.h"
#include "platform/http/http_client.h"
#include "platform/http/persistent_cookie_jar.h"
#include "platform/locator/service_locator.h"
#include "platform/secrets/fallback_secret_store.h"
#include "platform/secrets/keychain_secret_store.h"
#include "platform/secrets/watched_secret_store.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

ServiceLocator& injector()
{
    return ServiceLocator::instance();
}

// T has to be registered by the time of the call. Code that may run earlier asks isRegistered
// first, as the open-page callback below does.
template <typename T> T& get()
{
    return injector().get<T>();
}

// Calls `make` only when nothing was given, so a caller that brings its own service never has the
// real one constructed.
template <typename T> std::shared_ptr<T> orReal(std::shared_ptr<T> given, auto make)
{
    return given ? std::move(given) : make();
}

// The family to register at start: "system" for none, and for a name the
// account sent that no catalogue holds.
QString fontFamilyOf(const Profile& profile)
{
    // A profile without desktop settings counts as "system".
    const QString family =
        profile.desktopSetting ? profile.desktopSetting->fontFamily : QStringLiteral("system");
    return FontCubit::isCatalogued(family) ? family : QStringLiteral("system");
}

} // namespace

// After this the rest of the class uses the members filled here without testing them for null.
Bootstrap::Bootstrap(BootstrapPlatform platform) : _platform(std::move(platform))
{
    _platform.connectivity = orReal(_platform.connectivity, [] {
        return std::shared_ptr<Connectivity>(std::make_shared<SystemConnectivity>());
    });
    _platform.appearance = orReal(_platform.appearance, [] {
        return std::shared_ptr<SystemAppearance>(std::make_shared<DesktopAppearance>());
    });
    _platform.browser = orReal(_platform.browser, [] {
        return std::shared_ptr<Browser>(std::make_shared<DesktopBrowser>());
    });
    _platform.secrets = orReal(_platform.secrets, [] {
        return std::shared_ptr<SecretStore>(
            std::make_shared<FallbackSecretStore>(std::make_unique<KeychainSecretStore>()));
    });
    _platform.openDialog = orReal(_platform.openDialog, [] {
        return std::shared_ptr<OpenFileDialog>(std::make_shared<DesktopOpenFileDialog>());
    });
    _platform.saveDialog = orReal(_platform.saveDialog, [] {
        return std::shared_ptr<SaveFileDialog>(std::make_shared<DesktopSaveFileDialog>());
    });
    _platform.fonts = orReal(_platform.fonts, [] {
        return std::shared_ptr<FontRegistry>(std::make_shared<ApplicationFontRegistry>());
    });
    _platform.storagePermission = orReal(_platform.storagePermission, [] {
        return std::shared_ptr<StoragePermission>(std::make_shared<DesktopStoragePermission>());
    });
    _platform.scheduler = orReal(_platform.scheduler, [] {
        return std::shared_ptr<Scheduler>(std::make_shared<CronSchedulerImpl>());
    });
    // The remaining members are functions and a plain pointer, not shared services, so each is
    // tested by itself instead of through orReal.
    if (!_platform.audioPlayers)
        _platform.audioPlayers = qtAudioPlayers();
    // The clock is borrowed, not owned: repositories and blocs are given a reference to it, so one
    // passed in has to outlive them.
    if (!_platform.clock)
        _platform.clock = &Clock::system();
    // Stored as a function and called only when init picks the locale, so a caller can supply a
    // fixed name in its place.
    if (!_platform.systemLocaleName)
        _platform.systemLocaleName = [] { return QLocale::system().name(); };
    if (!_platform.productType)
        _platform.productType = [] { return QSysInfo::productType(); };
    if (!_platform.versionText)
        _platform.versionText = [] {
            // The third part of the kernel version is the build on Windows: "10.0.22631" adds "
            // (Build 22631)", the form that isWindowEffectEnabled searches for. With fewer than
            // three parts nothing is added.
            const QStringList parts = QSysInfo::kernelVersion().split(u'.');
            return QSysInfo::prettyProductName() +
                   (parts.size() > 2 ? QStringLiteral(" (Build %1)").arg(parts[2]) : QString());
        };
}

Bootstrap::~Bootstrap() = default;

// Answers one of two locales, judged by the language before the first underscore: "zh_TW" gives
// zh/CN, "de_DE" gives en/US, and an empty name gives zh/CN.
UxLocale Bootstrap::localeFromSystemName(const QString& name)
{
    const UxLocale zh{.languageCode = QStringLiteral("zh"), .countryCode = QStringLiteral("CN")};
    const UxLocale en{.languageCode = QStringLiteral("en"), .countryCode = QStringLiteral("US")};
    if (name.isEmpty())
        return zh;
    return name.section(u'_', 0, 0) == u"zh" ? zh : en;
}

// macOS qualifies at any version, Windows by its build number, and any other system gets false.
bool Bootstrap::isWindowEffectEnabled(const QString& productType, const QString& versionText)
{
    if (productType == u"macos" || productType == u"osx")
        return true;
    if (productType == u"windows") {
        // Wants "build", white space, then a 2 followed by at least one more digit, in any letter
        // case: "Build 22631" matches and "Build 19045" does not. Static, so the pattern is built
        // only once.
        static const QRegularExpression windows11BuildRegex(
            QStringLiteral("build[\\s]+2[\\d]+"), QRegularExpression::CaseInsensitiveOption);
        return windows11BuildRegex.match(versionText).hasMatch();
    }
    return false;
}

// Handed to the API data source as a plain function, so it has no object to work on and finds the
// ErrorBloc through the locator at each call.
void Bootstrap::_onDioError(Failure failure)
{
    get<ErrorBloc>().add(DioErrored{std::move(failure)});
}

// Needs NavigationCubit, which init registers a little after the delegates that hold this
// listener. No route may be reported between the two.
void Bootstrap::_routeListener(const RouteInformation& information, BeamerDelegates&)
{
    get<NavigationCubit>().changeNavigation(information.location);
}

void Bootstrap::_registerPlatform()
{
    // The platform services go first, so that everything built later finds
    // them in place.
    injector().registerSingleton<Connectivity>(_platform.connectivity);
    injector().registerSingleton<SystemAppearance>(_platform.appearance);
    injector().registerSingleton<Browser>(_platform.browser);
    // Every use of the credential store goes through one watch, so that a
    // screen waiting on it can tell the user when it does not answer.
    auto watchedSecrets = std::make_shared<WatchedSecretStore>(_platform.secrets);
    // One object under two types: code that asks for the plain SecretStore also gets the watched
    // one. The bare store from _platform is not registered, so the locator offers no way round the
    // watch.
    injector().registerSingleton<WatchedSecretStore>(watchedSecrets);
    injector().registerSingleton<SecretStore>(watchedSecrets);
    injector().registerSingleton<OpenFileDialog>(_platform.openDialog);
    injector().registerSingleton<SaveFileDialog>(_platform.saveDialog);
    injector().registerSingleton<FontRegistry>(_platform.fonts);
    injector().registerSingleton<StoragePermission>(_platform.storagePermission);
    injector().registerSingleton<Scheduler>(_platform.scheduler);
    injector().emplace<AppNotices>();
}

// Every object of the data layer is built here and nowhere else.
QCoro::Task<void> Bootstrap::initializeDependencies()
{
    // Set first, because the folder for the database, the key-value store and the API data is read
    // back from it below.
    Global::applicationDocumentPath = Helper::getApplicationDocumentPath();
    Global::version = AppSettings::current().version;
    Global::isEnableWindowEffect =
        isWindowEffectEnabled(_platform.productType(), _platform.versionText());

    // Has to come before the first get in this function, which fetches the secret store registered
    // here.
    _registerPlatform();
    const Clock& clock = *_platform.clock;
    const QString folder = Global::applicationDocumentPath;
    auto& secrets = get<SecretStore>();

    injector().registerSingleton<PenmoorTheme>(std::make_shared<DefaultTheme>());
    const AppSettings& settings = AppSettings::current();
    // The reference that emplace returns is passed on to the API data source, so the jar must stay
    // registered as long as that is in use.
    auto& cookieJar = injector().emplace<PersistentCookieJar>(
        Helper::getApplicationDocumentPath() + QStringLiteral("/.cookies/"), secrets,
        QByteArray(TokenInterceptor::kCookie));
    // The same folder always leads to the same database file. If open throws, nothing below is
    // built and the exception passes through init to runStartup, which has texts of its own for
    // database errors.
    injector().registerSingleton<LocalDatabase>(
        std::shared_ptr<LocalDatabase>(LocalDatabase::open(folder)));
    auto& http = injector().emplace<HttpClient>(
        HttpClientOptions{.stallTimeoutMs = settings.requestTimeoutMs});
    injector().emplace<KeyValueStore>(folder);
    // Goes before the API data source, whose error callback looks this bloc up.
    injector().emplace<ErrorBloc>(clock);

    Connectivity& connectivity = *_platform.connectivity;
    // The capture refers to the service itself, which _platform and the locator own, so the copies
    // kept by the API and the use cases still work once this coroutine has ended. Each call asks
    // anew instead of reusing an answer from start-up.
    auto isConnected = [&connectivity] { return connectivity.isConnected(); };
    auto& api = injector().emplace<ApiDataSource>(
        http, cookieJar, &Bootstrap::_onDioError, settings,
        ApiDataSourceOptions{.isConnected = isConnected, .dataFolder = folder});
    auto& local = injector().emplace<LocalDataSource>(get<LocalDatabase>());
    auto& preferences = injector().emplace<PreferencesDataSource>(get<KeyValueStore>());

    auto& saveDialog = get<SaveFileDialog>();
    auto& users =
        injector().registerSingleton<UserReposity>(std::make_shared<UserReposityImpl>(local, api));
    // The repositories build on each other: stories take pages, and notebooks take stories. Each
    // one must be registered before the next is made.
    auto& pages = injector().registerSingleton<PageReposity>(
        std::make_shared<PageReposityImpl>(local, &api, &saveDialog, clock));
    // Held by its concrete type just long enough to set the open-page callback, then moved into
    // the locator under its interface. The local pointer is empty after that move.
    auto storyRecords = std::make_shared<StoryReposityImpl>(local, pages, &saveDialog, clock);
    // The callback outlives this function and may run before init has registered WritingBloc;
    // until then it answers that no page is open.
    storyRecords->setOpenPage([] {
        if (!injector().isRegistered<WritingBloc>())
            return QString();
        const WritingState& writing = get<WritingBloc>().state();
        // Only in these two states does currentPage count as open. In any other state the answer
        // is an empty id, even if currentPage still holds a page.
        const bool shown =
            writing.status == WritingStatus::loaded || writing.status == WritingStatus::pageUpdated;
        return shown ? writing.currentPage.id : QString();
    });
    auto& stories = injector().registerSingleton<StoryReposity>(std::move(storyRecords));
    auto& notebooks = injector().registerSingleton<NotebookReposity>(
        std::make_shared<NotebookReposityImpl>(local, stories, &saveDialog, clock));
    auto& profiles = injector().registerSingleton<ProfileReposity>(
        std::make_shared<ProfileReposityImpl>(preferences, secrets));
    auto& syncs = injector().registerSingleton<SyncReposity>(
        std::make_shared<SyncReposityImpl>(local, &api, clock));
    auto& utility =
        injector().registerSingleton<UtilityReposity>(std::make_shared<UtilityReposityImpl>(api));

    // The use cases take the repositories built above by reference, so this block has to stay
    // below them. Several also get isConnected, which lets them ask for the connection at the time
    // of use.
    injector().emplace<LoginUseCase>(users, profiles, clock);
    injector().emplace<AutoLoginUseCase>(users);
    injector().emplace<LogoutUseCase>(profiles, users);
    // Takes the sync repository as well as the profiles, because the first-sync flag of a profile
    // is worked out from the sync log.
    injector().emplace<GetProfileUseCase>(profiles, syncs);
    injector().emplace<SaveProfileUseCase>(profiles, users, isConnected);
    injector().emplace<GetNotebookListByUserUseCase>(notebooks);
    injector().emplace<GetStoryListByNotebookUseCase>(stories);
    injector().emplace<GetPageListByStoryUseCase>(pages);
    injector().emplace<CreateWritingItemUseCase>(notebooks, stories, pages);
    injector().emplace<GetWritingItemUseCase>(notebooks, stories, pages);
    injector().emplace<UpdateWritingItemUseCase>(notebooks, stories, pages);
    injector().emplace<DeleteWritingItemUseCase>(notebooks, stories, pages);
    injector().emplace<GetRecentPageUseCase>(pages, stories);
    injector().emplace<GetPageListByParentUseCase>(pages);
    injector().emplace<SearchPageUseCase>(pages);
    injector().emplace<CountOnDemandPagesUseCase>(pages);
    injector().emplace<GetRecentPageListUseCase>(pages);
    injector().emplace<FirstSyncUseCase>(notebooks, stories, pages, syncs, profiles);
    auto& scheduleSync = injector().emplace<ScheduleSyncUseCase>(
        syncs, notebooks, stories, pages, profiles, get<Scheduler>(), isConnected);
    // The other hooks of this use case are set in init, since they need WritingBloc, which does
    // not exist yet.
    scheduleSync.setWait(&Delays::wait);
    injector().emplace<StopScheduleSyncUseCase>(syncs);
    injector().emplace<FetchPageUseCase>(pages);
    injector().emplace<ExportPageUseCase>(pages);
    injector().emplace<GetOnDemandPageListUseCase>(pages, stories);
    injector().emplace<GetPageVersionListUseCase>(pages);
    injector().emplace<KeepPageVersionUseCase>(pages);
    injector().emplace<GetUntoldReplacementsUseCase>(pages);
    injector().emplace<MarkReplacementsToldUseCase>(pages);
    injector().emplace<DownloadUseCase>(utility);
    injector().emplace<GetRestorePageListUseCase>(pages);
    injector().emplace<ClearRestorePageListUseCase>(pages);
    injector().emplace<RestorePageUseCase>(pages);
    injector().emplace<UploadImageQiniuUseCase>(utility);
    injector().emplace<ExportStoryUseCase>(stories);
    injector().emplace<ExportNotebookUseCase>(notebooks);
    injector().emplace<UploadPageUseCase>(pages);
    injector().emplace<ClearProfileUseCase>(profiles);
    injector().emplace<SendDesktopSettingUseCase>(profiles, users, isConnected);
    // Nothing above is awaited, so the body runs through in one go; this statement is what makes
    // it a coroutine that init can await.
    co_return;
}

// Meant to run once per process, as it fills the shared locator and freezes it. An exception at
// any step leaves the locator partly filled and not frozen, and goes to the caller.
QCoro::Task<void> Bootstrap::init()
{
    co_await initializeDependencies();

    // Made now but registered further down: the stored profile must be read before the start
    // values of the other state holders are known.
    auto profileCubit =
        std::make_shared<ProfileCubit>(get<GetProfileUseCase>(), get<SaveProfileUseCase>());
    // A factory, because the user is given at construction: the signed-out bloc made first is
    // replaced when the profile turns out to be signed in.
    auto makeAuthentication = [](std::optional<User> user) {
        return std::make_shared<AuthenticationBloc>(get<LogoutUseCase>(), get<LoginUseCase>(),
                                                    get<AutoLoginUseCase>(), std::move(user));
    };
    std::shared_ptr<AuthenticationBloc> authentication = makeAuthentication(std::nullopt);
    // Also needed ahead of its registration, to check and load the account's font.
    auto fontCubit = std::make_shared<FontCubit>(get<DownloadUseCase>(), get<FontRegistry>(),
                                                 get<OpenFileDialog>());
    auto networkCubit = std::make_shared<NetworkCubit>(get<Connectivity>());

    const Profile profile = co_await profileCubit->getProfile();

    // These defaults stand as they are for a signed-out start: system locale, light theme, side
    // menu shown, sign-in route and system font.
    UxLocale locale = localeFromSystemName(_platform.systemLocaleName());
    AppThemes theme = AppThemes::light;
    bool showSideMenu = true;
    QString firstRoute = Routes::login;
    QString fontFamily = QStringLiteral("system");

    if (profile.authenticated) {
        // The writer's book is in the local store: it opens at once, and
        // nothing of it waits for the network. Online, the sign-in is
        // renewed in the background once the root view listens; only an
        // answer that refuses it leads to the sign-in screen.
        authentication = makeAuthentication(profile.user);
        const bool online = co_await get<Connectivity>().isConnected();
        // Offline the flag is false, and the stored user is used without a renewal being due.
        authentication->setRenewalOwed(online);
        // A locale the account sent without a country keeps the system's.
        if (const auto stored = LocaleCubit::parse(profile.locale))
            locale = *stored;
        theme = appThemeFromIndex(profile.appTheme);
        // Following the system overrides the stored theme: with a stored dark theme and a light
        // desktop, the start is light.
        if (profile.isFollowSystemTheme)
            theme = get<SystemAppearance>().isDarkMode() ? AppThemes::dark : AppThemes::light;
        showSideMenu = profile.showSideMenu;
        fontFamily = fontFamilyOf(profile);
        // The font is loaded only if the check succeeds, and both are awaited, so this is over
        // before ThemeCubit gets the family name. A failed check leaves the name as it was.
        if (co_await fontCubit->checkFont(fontFamily))
            co_await fontCubit->loadFont(fontFamily);
        firstRoute = Routes::writing;
    } else {
        // Not signed in: a user the store still names (a sign-in whose
        // first sync never finished) is nobody's to read for.
        profileCubit->forgetSignedInUser();
    }
    // Stored in members because the locals end with this coroutine.
    _firstRoute = firstRoute;
    _locale = locale;

    // The profile as last read: every read works the first-sync flag out
    // again from the sync log, and the first-sync screen reads it before it
    // moves on.
    injector().emplace<BeamerDelegates>(
        firstRoute, &Bootstrap::_routeListener,
        [] { return get<AuthenticationBloc>().isAuthenticated(); },
        [] { return get<ProfileCubit>().state().hasFirstSynced; });
    injector().registerSingleton<NetworkCubit>(networkCubit);
    injector().registerSingleton<ProfileCubit>(profileCubit);
    // The same object under a second type, so a change made through ProfileKeeper shows in
    // ProfileCubit's state too.
    injector().registerSingleton<ProfileKeeper>(profileCubit);
    injector().emplace<LocaleCubit>(LocaleState{locale});
    injector().emplace<SideMenuCubit>(SideMenuState{showSideMenu});
    injector().emplace<ThemeCubit>(get<PenmoorTheme>(), theme, fontFamily, get<SystemAppearance>());
    // Starts at the same route as the delegates above, so the two agree before the listener has
    // reported anything.
    injector().emplace<NavigationCubit>(NavigationState{firstRoute});
    // The delegates' callbacks look this bloc up, so they can be asked only from here on. It is
    // the final choice between the signed-out and the signed-in bloc.
    injector().registerSingleton<AuthenticationBloc>(authentication);
    injector().emplace<WritingBloc>(
        get<GetRecentPageUseCase>(), get<GetWritingItemUseCase>(), get<UpdateWritingItemUseCase>(),
        get<GetRecentPageListUseCase>(), get<FetchPageUseCase>(), get<GetPageVersionListUseCase>(),
        get<KeepPageVersionUseCase>(), get<ExportPageUseCase>(), get<RestorePageUseCase>(),
        get<GetRestorePageListUseCase>(), get<ClearRestorePageListUseCase>(),
        get<UploadPageUseCase>(),
        [](const QString& messageKey) { get<AppNotices>().toast(ToastKind::fail, messageKey); });
    // Gives signing out the writing bloc's flusher, so that text still waiting to be saved can be
    // written first. It can only be set once WritingBloc is registered.
    authentication->setBeforeSignOut(get<WritingBloc>().pendingSaveFlusher());
    // The user id is fetched at each call, not copied here, so the tree follows a sign-in or
    // sign-out that happens after start-up.
    injector().emplace<PageTreeBloc>(
        get<GetPageListByParentUseCase>(), get<GetStoryListByNotebookUseCase>(),
        get<GetPageListByStoryUseCase>(), get<GetWritingItemUseCase>(),
        get<DeleteWritingItemUseCase>(), get<CreateWritingItemUseCase>(),
        get<UpdateWritingItemUseCase>(), get<GetNotebookListByUserUseCase>(),
        get<ExportPageUseCase>(), get<ExportStoryUseCase>(), get<ExportNotebookUseCase>(),
        get<GetOnDemandPageListUseCase>(), [] { return get<AuthenticationBloc>().state().user.id; },
        *_platform.clock);
    // A pull or a push reads the store: the open page's pending text goes
    // there first.
    get<ScheduleSyncUseCase>().setBeforeSyncStep(get<WritingBloc>().pendingSaveFlusher());
    // The first sync needs the same flush as the scheduled one. Both hooks are in place before
    // SyncCubit, which starts from these use cases, is built.
    get<FirstSyncUseCase>().setBeforeSyncStep(get<WritingBloc>().pendingSaveFlusher());
    // Asked when the sync needs it, so the answer reflects the pages WritingBloc holds at that
    // moment, not those at start-up.
    get<ScheduleSyncUseCase>().setHeldBackPages(
        [] { return get<WritingBloc>().pagesTheStoreRefuses(); });
    injector().emplace<SyncCubit>(get<ScheduleSyncUseCase>(), get<StopScheduleSyncUseCase>(),
                                  get<FirstSyncUseCase>(), *_platform.clock);
    // Registered before the download callback below is set, since that callback looks it up.
    injector().emplace<ReplacedPagesCubit>(
        get<GetUntoldReplacementsUseCase>(), get<MarkReplacementsToldUseCase>(),
        [] { return get<AuthenticationBloc>().state().user.id; });
    // A download replaces the text here as a pull does, and tells so as a
    // pull's notice does.
    get<WritingBloc>().setAfterDownload([] {
        // The callback is not a coroutine and cannot await the refresh, so the task is started and
        // left to run; the text gives it a name.
        fireAndForget(get<ReplacedPagesCubit>().refresh(),
                      QStringLiteral("ReplacedPagesCubit.refresh"));
    });
    // The very cubit that loaded the font above, so what it learned then is kept for the screens.
    injector().registerSingleton<FontCubit>(fontCubit);
    injector().emplace<AudioCubit>(get<DownloadUseCase>(), _platform.audioPlayers);
    injector().emplace<VendorCubit>(get<UploadImageQiniuUseCase>());
    // Stays last: a service added to init or initializeDependencies has to be registered before
    // this point.
    injector().freeze();
}
