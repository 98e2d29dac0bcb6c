#pragma once

#include "domain/core/usecase.h"
#include "domain/entities/profile.h"
#include "domain/reposities/profile_reposity.h"
#include "domain/reposities/sync_reposity.h"

// Reads the stored profile and works out its sign-in flags again: signed in
// means a finished first sync on this machine, a token and a user id. The
// recomputed profile is stored back without waiting.
class GetProfileUseCase : public UseCase<Profile, NoParams> {
  public:
    GetProfileUseCase(ProfileReposity& profiles, SyncReposity& syncs)
        : _profiles(profiles), _syncs(syncs)
    {
    }
    QCoro::Task<DataResponse<Profile>> call(NoParams params = {}) override;

  private:
    ProfileReposity& _profiles;
    SyncReposity& _syncs;
};
