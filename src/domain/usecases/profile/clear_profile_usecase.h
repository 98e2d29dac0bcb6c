#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/profile_reposity.h"

// Forgets the signed-in user and the token; every preference stays.
class ClearProfileUseCase : public UseCase<bool, NoParams> {
  public:
    explicit ClearProfileUseCase(ProfileReposity& profiles) : _profiles(profiles) {}
    QCoro::Task<DataResponse<bool>> call(NoParams = {}) override
    {
        const DataResponse<Profile> stored = co_await _profiles.getProfile();
        if (!stored.success)
            co_return DataResponse<bool>{.success = true};
        Profile profile = stored.data.value_or(Profile{});
        profile.authenticated = false;
        profile.accessToken.clear();
        profile.user = User{};
        co_await _profiles.saveProfile(profile);
        co_return DataResponse<bool>{.success = true};
    }

  private:
    ProfileReposity& _profiles;
};
