#pragma once

#include "domain/core/connectivity_check.h"
#include "domain/core/usecase.h"
#include "domain/entities/desktop_setting.h"
#include "domain/reposities/profile_reposity.h"
#include "domain/reposities/user_reposity.h"

// Sends again the editor preferences that an account did not take when they
// were changed here (refused, unanswered, or changed offline), when the
// machine is online. Success when nothing of the account is left unsent;
// what the account does not take now stays kept for the next try.
class SendDesktopSettingUseCase : public UseCase<NoData, QString> {
  public:
    SendDesktopSettingUseCase(ProfileReposity& profiles, UserReposity& users,
                              ConnectivityCheck isConnected);
    // `userId`: the signed-in account's.
    QCoro::Task<DataResponse<NoData>> call(QString userId) override;

    // Sends `setting`, kept as unsent already, to the account and forgets
    // it once the account took it. True when it did; a request that fails
    // or is refused leaves it kept (the HTTP hooks have told the failure).
    static QCoro::Task<bool> send(ProfileReposity& profiles, UserReposity& users, QString userId,
                                  DesktopSetting setting);

  private:
    ProfileReposity& _profiles;
    UserReposity& _users;
    ConnectivityCheck _isConnected;
};
