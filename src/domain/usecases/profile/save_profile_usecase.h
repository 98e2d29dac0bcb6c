#pragma once

#include "domain/core/connectivity_check.h"
#include "domain/core/params.h"
#include "domain/core/usecase.h"
#include "domain/reposities/profile_reposity.h"
#include "domain/reposities/user_reposity.h"

// Stores the profile with a desktop setting whose theme is the profile's,
// and on request sends that setting to the signed-in account when online.
// The setting is stored whatever the account answers; one that is to be sent
// is kept as unsent until the account has taken it (SendDesktopSettingUseCase
// sends it again). Success when it was stored and, when asked, sent: a
// failure says that the account does not have it yet.
class SaveProfileUseCase : public UseCase<NoData, ProfileParams> {
  public:
    // `isConnected` answers whether the machine is online.
    SaveProfileUseCase(ProfileReposity& profiles, UserReposity& users,
                       ConnectivityCheck isConnected);
    QCoro::Task<DataResponse<NoData>> call(ProfileParams params) override;

  private:
    ProfileReposity& _profiles;
    UserReposity& _users;
    ConnectivityCheck _isConnected;
};
