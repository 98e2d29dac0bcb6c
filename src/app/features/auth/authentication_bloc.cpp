#include "app/features/auth/authentication_bloc.h"

namespace {

AuthenticationState userState(const User& user)
{
    return user == User{} ? AuthenticationState::unauthenticated()
                          : AuthenticationState::authenticated(user);
}

} // namespace

AuthenticationBloc::AuthenticationBloc(LogoutUseCase& logoutUseCase, LoginUseCase& loginUseCase,
                                       AutoLoginUseCase& autoLoginUseCase, std::optional<User> user)
    : Bloc(user ? AuthenticationState::authenticated(*user) : AuthenticationState::unknown()),
      _loginUseCase(loginUseCase), _logoutUseCase(logoutUseCase),
      _autoLoginUseCase(autoLoginUseCase)
{
}

QCoro::Task<void> AuthenticationBloc::onEvent(AuthenticationEvent event)
{
    if (const auto* changed = std::get_if<AuthenticationUserChanged>(&event)) {
        emitState(userState(changed->user));
    } else if (const auto* status = std::get_if<AuthenticationStatusChanged>(&event)) {
        switch (status->status) {
        case AuthenticationStatus::unauthenticated:
            emitState(AuthenticationState::unauthenticated());
            break;
        case AuthenticationStatus::authenticated:
            emitState(userState(state().user));
            break;
        case AuthenticationStatus::unknown:
            emitState(AuthenticationState::unknown());
            break;
        }
    } else {
        emitState(AuthenticationState::unauthenticated());
    }
    co_return;
}
