#pragma once

#include "domain/entities/profile.h"

#include <QCoro/QCoroTask>

#include <functional>

// Where the app-wide holders of this folder (the theme, the language) read
// and keep the user's choices: the profile of this machine. Its holder lives
// in the features above, which implement this; start-up registers it under
// this interface, so that the includes keep pointing down.
class ProfileKeeper {
  public:
    virtual ~ProfileKeeper() = default;

    // The profile as it stands now.
    virtual const Profile& currentProfile() const = 0;
    // Reads the stored profile, applies `change` and stores the result, with
    // no other read or save of the profile in between.
    virtual QCoro::Task<void> changeProfile(std::function<void(Profile&)> change,
                                            bool syncToServer) = 0;
};
