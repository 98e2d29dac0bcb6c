#pragma once

#include "core/clock.h"
#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/profile_reposity.h"
#include "domain/reposities/user_reposity.h"

// Signs in on the web API and records the sign-in in the profile: the user,
// the token, the name the server returned, the remembered password (only when
// asked to remember it) and the account's editor preferences, unless this
// machine keeps newer ones that the account never took: those stay and are
// sent. A refusal
// changes nothing here; an error goes to the caller.
class LoginUseCase : public UseCase<User, LoginParams> {
  public:
    LoginUseCase(UserReposity& users, ProfileReposity& profiles,
                 const Clock& clock = Clock::system())
        : _users(users), _profiles(profiles), _clock(clock)
    {
    }
    QCoro::Task<DataResponse<User>> call(LoginParams params) override;

  private:
    UserReposity& _users;
    ProfileReposity& _profiles;
    const Clock& _clock;
};
