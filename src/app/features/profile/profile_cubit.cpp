#include "app/features/profile/profile_cubit.h"

#include "core/utils/fire_and_forget.h"

#include <QPointer>

#include <optional>

ProfileCubit::ProfileCubit(GetProfileUseCase& getProfileUseCase,
                           SaveProfileUseCase& saveProfileUseCase)
    : Cubit(Profile{}), _getProfileUseCase(getProfileUseCase),
      _saveProfileUseCase(saveProfileUseCase)
{
}

Profile ProfileCubit::_shown(Profile profile) const
{
    // A token of its own is a new sign-in (made without this holder hearing
    // of it, by a test or a tool): its user is shown.
    if (_signedOut && profile.accessToken == _endedToken) {
        profile.user = User{};
        profile.accessToken.clear();
        profile.authenticated = false;
    }
    return profile;
}

void ProfileCubit::forgetSignedInUser()
{
    _signedOut = true;
    _endedToken = state().accessToken;
    emitState(_shown(state()));
}

void ProfileCubit::signedIn()
{
    _signedOut = false;
}

QCoro::Task<Profile> ProfileCubit::_read()
{
    QPointer<ProfileCubit> self(this);
    const DataResponse<Profile> result = co_await _getProfileUseCase.call();
    if (!self)
        co_return result.data.value_or(Profile{});
    // A save asked for while this read waited publishes the newer profile;
    // this older read must not replace it.
    if (result.success && result.data && _pendingSaves == 0)
        emitState(_shown(*result.data));
    co_return state();
}

QCoro::Task<Profile> ProfileCubit::getProfile()
{
    std::shared_ptr<AsyncMutex> lock = _lock;
    AsyncMutex::Guard guard = co_await lock->lock();
    co_return co_await _read();
}

void ProfileCubit::updateProfile(ProfileParams params)
{
    fireAndForget(updateProfileAndSend(std::move(params)), QStringLiteral("profile save failed"));
}

QCoro::Task<bool> ProfileCubit::updateProfileAndSend(ProfileParams params)
{
    emitState(_shown(params.profile));
    ++_pendingSaves;
    QCoro::Task<bool> storing = _store(std::move(params), {});
    co_return co_await std::move(storing);
}

QCoro::Task<void> ProfileCubit::changeProfile(std::function<void(Profile&)> change,
                                              bool syncToServer)
{
    ProfileParams params{.syncToServer = syncToServer};
    QCoro::Task<bool> storing = _store(std::move(params), std::move(change));
    co_await std::move(storing);
}

QCoro::Task<bool> ProfileCubit::_store(ProfileParams params, std::function<void(Profile&)> change)
{
    QPointer<ProfileCubit> self(this);
    std::shared_ptr<AsyncMutex> lock = _lock;
    std::optional<QCoro::Task<DataResponse<NoData>>> saving;
    {
        AsyncMutex::Guard guard = co_await lock->lock();
        if (!self)
            co_return false;
        if (change) {
            params.profile = co_await _read();
            if (!self)
                co_return false;
            change(params.profile);
            emitState(_shown(params.profile));
        } else {
            --_pendingSaves;
        }
        // The local store takes the profile before the call first waits, so
        // the lock can go before the account has answered.
        if (params.syncToServer)
            ++_sending;
        saving.emplace(_saveProfileUseCase.call(params));
    }
    const DataResponse<NoData> saved = co_await std::move(*saving);
    if (!self)
        co_return saved.success;
    if (params.syncToServer)
        --_sending;
    if (!saved.success)
        Q_EMIT desktopSettingUnsent();
    co_return saved.success;
}
