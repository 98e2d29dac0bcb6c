#pragma once

#include "domain/core/usecase.h"
#include "domain/reposities/profile_reposity.h"
#include "domain/reposities/user_reposity.h"
#include "domain/usecases/profile/clear_profile_usecase.h"

// Signs out on the web API, then forgets the user and the token and deletes
// the cookies. The server's answer does not matter; when the request itself
// fails nothing local changes and the result is a failure.
class LogoutUseCase : public UseCase<bool, NoParams> {
  public:
    LogoutUseCase(ProfileReposity& profiles, UserReposity& users)
        : _profiles(profiles), _users(users)
    {
    }
    QCoro::Task<DataResponse<bool>> call(NoParams = {}) override
    {
        // Only the request's own failure (already reported by the web API's
        // hooks) is answered here; a local step that fails afterwards goes to
        // the caller like any storage error, so it is logged, not lost.
        try {
            co_await _users.logout();
        } catch (...) {
            co_return DataResponse<bool>{.success = false};
        }
        co_await ClearProfileUseCase::forgetSignedInUser(_profiles);
        co_await _users.clearCookies();
        co_return DataResponse<bool>{.success = true};
    }

  private:
    ProfileReposity& _profiles;
    UserReposity& _users;
};
