/*
 * Signs in remotely first, then makes sure a local user record exists, settles which editor
 * preferences win, and saves the profile once at the end. A refused sign-in returns before any
 * local write.
 */
#include "domain/usecases/auth/login_usecase.h"

#include "domain/usecases/profile/send_desktop_setting_usecase.h"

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
    // Creates the record only when none is stored; an existing one is not updated here, and the
    // profile still takes the user from the reply.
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
        // What was changed here and never reached the account is newer than
        // what the account holds: it stays, and is sent now.
        QCoro::Task<std::optional<DesktopSetting>> reading = _profiles.unsentDesktopSetting(id);
        const std::optional<DesktopSetting> unsent = co_await std::move(reading);
        if (unsent) {
            setting = unsent;
            QCoro::Task<bool> sending =
                SendDesktopSettingUseCase::send(_profiles, _users, id, *unsent);
            // The result is not looked at: the sign-in goes on with the unsent preferences whether
            // or not the account took them.
            co_await std::move(sending);
        } else {
            const DataResponse<DesktopSetting> remote = co_await _users.getDesktopSetting(id);
            setting = remote.data;
        }
    }
    // The sign-in's locale counts only while the profile has no earlier sign-in, so this must run
    // before lastLogined is set below.
    if (!profile.lastLogined && !params.locale.isEmpty())
        profile.locale = params.locale;
    profile.rememberPassword = params.rememberPassword;
    // Signing in without remembering also clears a password kept earlier.
    profile.localPassword = params.rememberPassword ? params.password.trimmed() : QString();
    profile.accessToken = user.token;
    profile.lastLoginName = user.username;
    profile.lastLogined = _clock.now();
    profile.desktopSetting = setting;
    co_await _profiles.saveProfile(profile);
    co_return reply;
}
