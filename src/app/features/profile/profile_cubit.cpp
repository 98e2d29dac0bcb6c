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

QCoro::Task<Profile> ProfileCubit::_read()
{
    QPointer<ProfileCubit> self(this);
    const DataResponse<Profile> result = co_await _getProfileUseCase.call();
    if (!self)
        co_return result.data.value_or(Profile{});
    // A save asked for while this read waited publishes the newer profile;
    // this older read must not replace it.
    if (result.success && result.data && _pendingSaves == 0)
        emitState(*result.data);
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
    emitState(params.profile);
    ++_pendingSaves;
    fireAndForget(_store(std::move(params), {}), QStringLiteral("profile save failed"));
}

QCoro::Task<void> ProfileCubit::changeProfile(std::function<void(Profile&)> change,
                                              bool syncToServer)
{
    ProfileParams params{.syncToServer = syncToServer};
    co_await _store(std::move(params), std::move(change));
}

QCoro::Task<void> ProfileCubit::_store(ProfileParams params, std::function<void(Profile&)> change)
{
    QPointer<ProfileCubit> self(this);
    std::shared_ptr<AsyncMutex> lock = _lock;
    std::optional<QCoro::Task<DataResponse<NoData>>> saving;
    {
        AsyncMutex::Guard guard = co_await lock->lock();
        if (!self)
            co_return;
        if (change) {
            params.profile = co_await _read();
            if (!self)
                co_return;
            change(params.profile);
            emitState(params.profile);
        } else {
            --_pendingSaves;
        }
        // The local store takes the profile before the call first waits, so
        // the lock can go before the account has answered.
        saving.emplace(_saveProfileUseCase.call(params));
    }
    co_await std::move(*saving);
}
