#pragma once

#include "app/core/profile/profile_keeper.h"
#include "domain/entities/profile.h"
#include "domain/usecases/profile/get_profile_usecase.h"
#include "domain/usecases/profile/save_profile_usecase.h"
#include "platform/state/async_mutex.h"
#include "platform/state/cubit.h"

#include <functional>
#include <memory>

// The profile of this machine. Reads and saves of the stored profile run one
// after another, in the order they were asked for: a read that waits in the
// middle cannot store back a profile older than a save made meanwhile, and two
// changes made back to back both survive.
class ProfileCubit : public Cubit<Profile>, public ProfileKeeper {
    Q_OBJECT
  public:
    ProfileCubit(GetProfileUseCase& getProfileUseCase, SaveProfileUseCase& saveProfileUseCase);

    // Reloads the stored profile, publishes it and answers a copy of the state.
    QCoro::Task<Profile> getProfile();
    // Publishes the profile at once and stores it without waiting.
    void updateProfile(ProfileParams params);
    // Reads the stored profile, applies `change` and stores the result, with
    // no other read or save of the profile in between.
    QCoro::Task<void> changeProfile(std::function<void(Profile&)> change,
                                    bool syncToServer) override;
    const Profile& currentProfile() const override { return state(); }

  private:
    QCoro::Task<Profile> _read();
    // Stores `params`, or with a change, the stored profile with it applied.
    QCoro::Task<void> _store(ProfileParams params, std::function<void(Profile&)> change);

    GetProfileUseCase& _getProfileUseCase;
    SaveProfileUseCase& _saveProfileUseCase;
    std::shared_ptr<AsyncMutex> _lock = AsyncMutex::create();
    int _pendingSaves = 0;
};
