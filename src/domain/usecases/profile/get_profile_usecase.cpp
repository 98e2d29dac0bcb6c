/*
 * Rebuilds the stored profile's theme and sign-in flags on each read, and answers with the result
 * while it is saved in the background.
 */
#include "domain/usecases/profile/get_profile_usecase.h"

#include "core/utils/fire_and_forget.h"

QCoro::Task<DataResponse<Profile>> GetProfileUseCase::call(NoParams)
{
    const DataResponse<Profile> stored = co_await _profiles.getProfile();
    // A failed read and an empty store both answer with a default profile, and nothing is saved.
    if (!stored.success || !stored.data)
        co_return DataResponse<Profile>{.success = true, .data = Profile{}};

    Profile profile = *stored.data;
    if (profile.desktopSetting)
        profile.appTheme = profile.desktopSetting->theme;
    profile.hasFirstSynced = false;
    // Without a user id the check is skipped, and both flags end up false.
    if (!profile.user.id.isEmpty()) {
        const QString userId = profile.user.id;
        const DataResponse<bool> synced = co_await _syncs.checkHasFirstSynced(userId);
        profile.hasFirstSynced = synced.success;
    }
    profile.authenticated =
        profile.hasFirstSynced && !profile.accessToken.isEmpty() && !profile.user.id.isEmpty();
    fireAndForget(_profiles.saveProfile(profile), QStringLiteral("profile store failed"));
    co_return DataResponse<Profile>{.success = true, .data = profile};
}
