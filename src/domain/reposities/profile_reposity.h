#pragma once

#include "domain/core/data_response.h"
#include "domain/entities/profile.h"

#include <QCoro/QCoroTask>

#include <optional>

class ProfileReposity {
  public:
    virtual ~ProfileReposity() = default;
    // Always success: the stored profile, or the default one.
    virtual QCoro::Task<DataResponse<Profile>> getProfile() = 0;
    // Completes when the store has taken the profile; a store error fails it.
    virtual QCoro::Task<void> saveProfile(Profile profile) = 0;

    // The editor preferences of an account that this machine changed and the
    // account has not taken yet; none when the account holds the last ones.
    // Kept beside the profile, per account, so that a sign-out or another
    // account's sign-in in between loses none.
    virtual QCoro::Task<std::optional<DesktopSetting>> unsentDesktopSetting(QString userId) = 0;
    // Completes when the store has taken it; a store error fails it.
    virtual QCoro::Task<void> keepUnsentDesktopSetting(QString userId, DesktopSetting setting) = 0;
    // The account took `sent`: it is no longer kept, unless a newer change
    // replaced it meanwhile.
    virtual QCoro::Task<void> forgetSentDesktopSetting(QString userId, DesktopSetting sent) = 0;
};
