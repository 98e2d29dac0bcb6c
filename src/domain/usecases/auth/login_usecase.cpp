#include "domain/usecases/auth/login_usecase.h"

QCoro::Task<DataResponse<User>> LoginUseCase::call(LoginParams params)
{
    const QString username = params.username;
    const QString password = params.password;
    const DataResponse<User> reply = co_await _users.login(username, password);
    if (!reply.success || !reply.data)
        co_return reply;

    User user = *reply.data;
    const QString userId = user.id;
    const DataResponse<User> local = co_await _users.get(userId);
    if (!local.data) {
        const DataResponse<User> created = co_await _users.create(user);
        if (created.success && created.data)
            user = *created.data;
    }

    const DataResponse<Profile> stored = co_await _profiles.getProfile();
    Profile profile = stored.success ? stored.data.value_or(Profile{}) : Profile{};
    profile.user = user;
    std::optional<DesktopSetting> setting = profile.desktopSetting;
    if (!user.id.isEmpty()) {
        const QString id = user.id;
        const DataResponse<DesktopSetting> remote = co_await _users.getDesktopSetting(id);
        setting = remote.data;
    }
    if (!profile.lastLogined && !params.locale.isEmpty())
        profile.locale = params.locale;
    profile.rememberPassword = params.rememberPassword;
    profile.localPassword = params.rememberPassword ? params.password.trimmed() : QString();
    profile.accessToken = user.token;
    profile.lastLoginName = user.username;
    profile.lastLogined = _clock.now();
    profile.desktopSetting = setting;
    co_await _profiles.saveProfile(profile);
    co_return reply;
}
