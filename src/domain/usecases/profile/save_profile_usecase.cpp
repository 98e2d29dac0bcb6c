#include "domain/usecases/profile/save_profile_usecase.h"

#include "domain/usecases/profile/send_desktop_setting_usecase.h"

SaveProfileUseCase::SaveProfileUseCase(ProfileReposity& profiles, UserReposity& users,
                                       ConnectivityCheck isConnected)
    : _profiles(profiles), _users(users), _isConnected(std::move(isConnected))
{
}

QCoro::Task<DataResponse<NoData>> SaveProfileUseCase::call(ProfileParams params)
{
    DesktopSetting setting = params.profile.desktopSetting.value_or(DesktopSetting{});
    setting.theme = params.profile.appTheme;
    Profile profile = params.profile;
    profile.desktopSetting = setting;
    // Without a signed-in user there is no account to send the setting to:
    // the request could only fail and show an error for a local choice.
    const QString userId = profile.user.id;
    const bool sends = params.syncToServer && !userId.isEmpty();
    // Kept as unsent before anything waits, with the profile: until the
    // account has taken it, no sign-in replaces it with the account's older
    // one, and a restart still sends it.
    if (sends) {
        QCoro::Task<void> keeping = _profiles.keepUnsentDesktopSetting(userId, setting);
        co_await std::move(keeping);
    }
    co_await _profiles.saveProfile(profile);
    if (!sends)
        co_return DataResponse<NoData>{.success = true};
    // Awaited on its own, not inside the condition: the GCC 12 rule of
    // DESIGN.md (Coroutines on GCC 12).
    const bool online = co_await _isConnected();
    if (!online)
        co_return DataResponse<NoData>{.success = false};
    QCoro::Task<bool> sending = SendDesktopSettingUseCase::send(_profiles, _users, userId, setting);
    const bool sent = co_await std::move(sending);
    co_return DataResponse<NoData>{.success = sent};
}
