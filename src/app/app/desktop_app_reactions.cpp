#include "app/app/desktop_app_reactions.h"

#include "app/core/desktop/system_appearance.h"
#include "app/core/error/error_bloc.h"
#include "app/core/localization/locale_cubit.h"
#include "app/core/network/network_cubit.h"
#include "app/core/notices/app_notices.h"
#include "app/core/routes/beamer_delegates.h"
#include "app/core/routes/routes.h"
#include "app/core/theme/theme_cubit.h"
#include "app/features/audio/audio_cubit.h"
#include "app/features/auth/authentication_bloc.h"
#include "app/features/font/font_cubit.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/sync/sync_cubit.h"
#include "app/features/writing/page_tree_bloc.h"
#include "app/features/writing/replaced_pages_cubit.h"
#include "app/features/writing/writing_bloc.h"
#include "core/utils/fire_and_forget.h"
#include "domain/core/errors.h"
#include "domain/usecases/profile/send_desktop_setting_usecase.h"
#include "platform/locator/service_locator.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>

namespace {

template <typename T> T& get()
{
    return ServiceLocator::instance().get<T>();
}

} // namespace

DesktopAppReactions::DesktopAppReactions(QObject* parent) : QObject(parent)
{
    get<AuthenticationBloc>().listen(
        this, [this](const AuthenticationState& previous, const AuthenticationState& next) {
            // A sign-out that only comes to name another reason (the 401 of
            // a refused renewal, then the refusal itself) is the same one.
            if (next.status == AuthenticationStatus::unauthenticated &&
                previous.status != AuthenticationStatus::unauthenticated) {
                // Nobody is signed in to sync for: the schedule and every
                // socket end, the first sync's too.
                fireAndForget(get<SyncCubit>().stopScheduleSync(),
                              QStringLiteral("sync not stopped at sign-out"));
                // The ambience was the writer's: the sign-in screen is quiet.
                if (ServiceLocator::instance().isRegistered<AudioCubit>()) {
                    get<AudioCubit>().stop();
                    get<AudioCubit>().toggleSoundEffect(false);
                }
                _forgetSignedOutWriter();
                get<AppNotices>().dismissTopmost();
                get<BeamerDelegates>().beamToNamed(Routes::login, true);
            } else if (next.status == AuthenticationStatus::authenticated) {
                ++_signIns;
                get<ProfileCubit>().signedIn();
                _settingDue = true;
                fireAndForget(_initProfile(), QStringLiteral("profile not applied"));
            }
        });

    get<ErrorBloc>().listen(this, [this](const ErrorState&, const ErrorState& next) {
        if (next.status != ErrorStatus::onDioError)
            return;
        switch (next.failure.errorType) {
        case ErrorType::auth:
            get<AuthenticationBloc>().add(
                AuthenticationLogoutRequested{.reason = SignOutReason::sessionEnded});
            break;
        case ErrorType::network:
            _lastOfflineError = next.failure.error;
            get<AppNotices>().toast(ToastKind::info, QStringLiteral("deviceOffline"));
            break;
        case ErrorType::common:
            if (next.failure.error && next.failure.error == _lastOfflineError) {
                _lastOfflineError = nullptr;
                break;
            }
            if (isUnanswered(next.failure.error)) {
                // A renewal or a resent setting in the background that
                // nothing answered is owed again, quietly; the sync tells
                // of the outage.
                if (_renewing == 0 && _resendingSetting == 0)
                    get<AppNotices>().toast(ToastKind::fail, QStringLiteral("serviceUnreachable"));
                break;
            }
            get<AppNotices>().toast(ToastKind::fail, QStringLiteral("commonErrorMessage"));
            break;
        }
    });

    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (isPaused(state))
                        Q_EMIT paused();
                });

    // A sign-in still to be renewed is renewed once the service answers: a
    // cycle of the sync got through, or the sync failed some other way than
    // by finding nobody there (the service may have refused it).
    get<SyncCubit>().listen(this, [this](const SyncState&, const SyncState& next) {
        auto& authentication = get<AuthenticationBloc>();
        if (!authentication.isRenewalOwed() || !authentication.isAuthenticated() || _renewing > 0)
            return;
        if (next.status == SyncStatus::finished ||
            (next.status == SyncStatus::error && !get<SyncCubit>().failsToReach()))
            fireAndForget(_autoLogin(), QStringLiteral("automatic sign-in failed"));
    });

    // Editor preferences that the account did not take are sent again once
    // the service answers: at the first cycle that gets through after a
    // start, a sign-in, a failed cycle or a change the account did not
    // take; not at every cycle, which would repeat a refusal every time.
    get<SyncCubit>().listen(this, [this](const SyncState&, const SyncState& next) {
        if (next.status == SyncStatus::error)
            _settingDue = true;
        // A change on its way is not sent twice; it tells when it fails.
        if (next.status != SyncStatus::finished || !_settingDue ||
            !get<AuthenticationBloc>().isAuthenticated() ||
            get<ProfileCubit>().isSendingDesktopSetting())
            return;
        _settingDue = false;
        fireAndForget(_sendUnsentSetting(), QStringLiteral("desktop setting not sent"));
    });
    connect(&get<ProfileCubit>(), &ProfileCubit::desktopSettingUnsent, this,
            [this] { _settingDue = true; });

    get<NetworkCubit>().listen(this, [this](const NetworkState&, const NetworkState& next) {
        // Only a signed-in user has a sign-in to renew; a failed renewal for
        // nobody would only sign nobody out.
        if (next.isConnected && get<AuthenticationBloc>().isAuthenticated())
            fireAndForget(_autoLogin(), QStringLiteral("automatic sign-in failed"));
    });

    // A signed-in start has opened the book from the local store without
    // waiting for the service: its sign-in is renewed now, while the writer
    // writes.
    auto& authentication = get<AuthenticationBloc>();
    if (authentication.isAuthenticated() && authentication.isRenewalOwed())
        fireAndForget(_autoLogin(SignOutReason::autoLoginRefused),
                      QStringLiteral("automatic sign-in failed"));
}

void DesktopAppReactions::_forgetSignedOutWriter()
{
    auto& locator = ServiceLocator::instance();
    get<ProfileCubit>().forgetSignedInUser();
    if (locator.isRegistered<WritingBloc>())
        get<WritingBloc>().signOut();
    if (locator.isRegistered<PageTreeBloc>())
        get<PageTreeBloc>().signOut();
    // Read for nobody, the list of replaced pages empties.
    if (locator.isRegistered<ReplacedPagesCubit>())
        fireAndForget(get<ReplacedPagesCubit>().refresh(),
                      QStringLiteral("replaced pages not forgotten"));
}

QCoro::Task<void> DesktopAppReactions::_sendUnsentSetting()
{
    if (!ServiceLocator::instance().isRegistered<SendDesktopSettingUseCase>())
        co_return;
    QPointer<DesktopAppReactions> self(this);
    const QString userId = get<AuthenticationBloc>().state().user.id;
    ++_resendingSetting;
    const auto ended = qScopeGuard([&] {
        if (self)
            --_resendingSetting;
    });
    QCoro::Task<DataResponse<NoData>> sending = get<SendDesktopSettingUseCase>().call(userId);
    co_await std::move(sending);
}

bool DesktopAppReactions::isPaused(Qt::ApplicationState state)
{
    return state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden;
}

QCoro::Task<void> DesktopAppReactions::_initProfile()
{
    QPointer<DesktopAppReactions> self(this);
    const Profile profile = co_await get<ProfileCubit>().getProfile();
    if (!self)
        co_return;
    get<LocaleCubit>().changeLocale(profile.locale);
    auto& theme = get<ThemeCubit>();
    if (profile.isFollowSystemTheme)
        theme.followSystemTheme();
    else
        theme.changeTheme(appThemeFromIndex(profile.appTheme));
    get<SideMenuCubit>().toggle(profile.showSideMenu);

    QString family =
        profile.desktopSetting ? profile.desktopSetting->fontFamily : QStringLiteral("system");
    if (!FontCubit::isCatalogued(family))
        family = QStringLiteral("system");
    auto& fonts = get<FontCubit>();
    if (co_await fonts.checkFont(family)) {
        co_await fonts.loadFont(family);
    }
    if (!self)
        co_return;
    get<BeamerDelegates>().beamToNamed(profile.hasFirstSynced ? Routes::writing : Routes::firstSync,
                                       true);
}

QCoro::Task<void> DesktopAppReactions::_autoLogin(SignOutReason reason)
{
    QPointer<DesktopAppReactions> self(this);
    const quint64 signIn = _signIns;
    ++_renewing;
    QCoro::Task<DataResponse<bool>> renewal = get<AuthenticationBloc>().autoLogin();
    const DataResponse<bool> renewed = co_await std::move(renewal);
    if (!self)
        co_return;
    --_renewing;
    auto& authentication = get<AuthenticationBloc>();
    // Signed in again since (as someone else, maybe): the answer was for a
    // sign-in that is no longer there.
    if (signIn != _signIns)
        co_return;
    const bool refused = !renewed.success && !AuthenticationBloc::isUnanswered(renewed);
    if (!authentication.isAuthenticated()) {
        // Signed out meanwhile. When that was this refusal's own 401, the
        // sign-in screen names the refusal instead.
        if (refused && authentication.state().reason == SignOutReason::sessionEnded)
            authentication.add(AuthenticationLogoutRequested{.reason = reason});
        co_return;
    }
    if (renewed.success) {
        authentication.setRenewalOwed(false);
    } else if (!refused) {
        // No answer is no refusal: the writer stays signed in, and the
        // renewal is owed until the service answers.
        authentication.setRenewalOwed(true);
    } else {
        authentication.setRenewalOwed(false);
        authentication.add(AuthenticationLogoutRequested{.reason = reason});
    }
}
