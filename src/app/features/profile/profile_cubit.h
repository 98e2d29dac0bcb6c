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
    // The same, answering once the save is through whether the account took
    // the editor preferences (true when none were to be sent). What it did
    // not take stays here, kept as unsent.
    QCoro::Task<bool> updateProfileAndSend(ProfileParams params);
    // Reads the stored profile, applies `change` and stores the result, with
    // no other read or save of the profile in between.
    QCoro::Task<void> changeProfile(std::function<void(Profile&)> change,
                                    bool syncToServer) override;
    const Profile& currentProfile() const override { return state(); }

    // Nobody is signed in any more: the state forgets the user, the token
    // and the signed-in flag, and every read of that session until
    // `signedIn` (or a new sign-in's token) does the same, whatever the store
    // still holds (a session the service ended keeps its record for the
    // next start). The preferences stay.
    void forgetSignedInUser();
    // Someone signed in: reads show the stored user again.
    void signedIn();
    // Whether a save is sending the editor preferences to the account now.
    bool isSendingDesktopSetting() const { return _sending > 0; }

  signals:
    // A save did not reach the account with the editor preferences: they
    // are kept here until it takes them.
    void desktopSettingUnsent();

  private:
    QCoro::Task<Profile> _read();
    // Stores `params`, or with a change, the stored profile with it applied.
    // Answers whether the save went through, sending included.
    QCoro::Task<bool> _store(ProfileParams params, std::function<void(Profile&)> change);
    // The profile as this holder shows it: without the user while nobody
    // is signed in.
    Profile _shown(Profile profile) const;

    GetProfileUseCase& _getProfileUseCase;
    SaveProfileUseCase& _saveProfileUseCase;
    std::shared_ptr<AsyncMutex> _lock = AsyncMutex::create();
    int _pendingSaves = 0;
    bool _signedOut = false;
    // The token of the session that ended.
    QString _endedToken;
    int _sending = 0;
};
