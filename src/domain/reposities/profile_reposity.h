#pragma once

#include "domain/core/data_response.h"
#include "domain/entities/profile.h"

#include <QCoro/QCoroTask>

class ProfileReposity {
  public:
    virtual ~ProfileReposity() = default;
    // Always success: the stored profile, or the default one.
    virtual QCoro::Task<DataResponse<Profile>> getProfile() = 0;
    // Completes when the store has taken the profile; a store error fails it.
    virtual QCoro::Task<void> saveProfile(Profile profile) = 0;
};
