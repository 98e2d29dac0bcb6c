#pragma once

#include "domain/core/pending_save_flusher.h"
#include "domain/usecases/auth/auto_login_usecase.h"
#include "domain/usecases/auth/login_usecase.h"
#include "domain/usecases/auth/logout_usecase.h"
#include "platform/state/bloc.h"

#include <optional>
#include <variant>

struct AuthenticationState {
    AuthenticationStatus status = AuthenticationStatus::unknown;
    User user; // the empty user unless authenticated

    static AuthenticationState unknown() { return {}; }
    static AuthenticationState authenticated(User user)
    {
        return {AuthenticationStatus::authenticated, std::move(user)};
    }
    static AuthenticationState unauthenticated()
    {
        return {AuthenticationStatus::unauthenticated, User{}};
    }
    bool operator==(const AuthenticationState&) const = default;
};

struct AuthenticationUserChanged {
    User user;
    bool operator==(const AuthenticationUserChanged&) const = default;
};
struct AuthenticationStatusChanged {
    AuthenticationStatus status = AuthenticationStatus::unknown;
    bool operator==(const AuthenticationStatusChanged&) const = default;
};
struct AuthenticationLogoutRequested {
    bool operator==(const AuthenticationLogoutRequested&) const = default;
};

using AuthenticationEvent = std::variant<AuthenticationUserChanged, AuthenticationStatusChanged,
                                         AuthenticationLogoutRequested>;

// The sign-in state. It never calls the server itself: whoever signs in,
// renews or signs out calls the method, looks at the result and adds the
// event that changes the state.
class AuthenticationBloc : public Bloc<AuthenticationEvent, AuthenticationState> {
    Q_OBJECT
  public:
    AuthenticationBloc(LogoutUseCase& logoutUseCase, LoginUseCase& loginUseCase,
                       AutoLoginUseCase& autoLoginUseCase, std::optional<User> user = std::nullopt);

    QCoro::Task<DataResponse<User>> login(LoginParams params) { return _loginUseCase.call(params); }
    QCoro::Task<DataResponse<bool>> autoLogin() { return _autoLoginUseCase.call({}); }
    // Signs out on the web API, once the writer's last edit is stored.
    QCoro::Task<DataResponse<bool>> logout();
    // What stores the writer's last edit before a sign-out leaves the page.
    void setBeforeSignOut(PendingSaveFlusher flusher) { _beforeSignOut = std::move(flusher); }
    bool isAuthenticated() const { return state().status == AuthenticationStatus::authenticated; }

  protected:
    QCoro::Task<void> onEvent(AuthenticationEvent event) override;

  private:
    LoginUseCase& _loginUseCase;
    LogoutUseCase& _logoutUseCase;
    AutoLoginUseCase& _autoLoginUseCase;
    PendingSaveFlusher _beforeSignOut;
};
