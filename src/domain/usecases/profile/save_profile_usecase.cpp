#include "domain/usecases/profile/save_profile_usecase.h"

#include "core/utils/logger.h"
#include "domain/core/errors.h"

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
    co_await _profiles.saveProfile(profile);

    // Without a signed-in user there is no account to send the setting to:
    // the request could only fail and show an error for a local choice.
    if (!params.syncToServer || profile.user.id.isEmpty())
        co_return DataResponse<NoData>{.success = true};
    // Awaited on its own, not inside the condition: the GCC 12 rule of
    // DESIGN.md (Coroutines on GCC 12).
    const bool online = co_await _isConnected();
    if (online) {
        const QString userId = profile.user.id;
        try {
            co_await _users.updateSetting(userId, setting);
        } catch (const TransportError& e) {
            // The HTTP hooks have reported it already; the setting is stored
            // and goes with the next save that sends it.
            Logger::info(QStringLiteral("desktop setting not sent: %1").arg(e.message()));
        }
    }
    co_return DataResponse<NoData>{.success = true};
}
