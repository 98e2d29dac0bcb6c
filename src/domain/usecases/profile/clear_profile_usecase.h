#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/profile_reposity.h"

// Forgets the signed-in user and the token; every preference stays.
class ClearProfileUseCase : public UseCase<bool, NoParams> {
  public:
    explicit ClearProfileUseCase(ProfileReposity& profiles) : _profiles(profiles) {}
    QCoro::Task<DataResponse<bool>> call(NoParams = {}) override
    {
        co_await forgetSignedInUser(_profiles);
        co_return DataResponse<bool>{.success = true};
    }

    // What the sign-out forgets too. A profile that cannot be read is left
    // as it is.
    static QCoro::Task<void> forgetSignedInUser(ProfileReposity& profiles)
    {
        const DataResponse<Profile> stored = co_await profiles.getProfile();
        if (!stored.success)
            co_return;
        Profile profile = stored.data.value_or(Profile{});
        profile.authenticated = false;
        profile.accessToken.clear();
        profile.user = User{};
        co_await profiles.saveProfile(profile);
    }

  private:
    ProfileReposity& _profiles;
};
