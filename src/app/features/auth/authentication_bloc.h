#pragma once

#include "domain/core/pending_save_flusher.h"
#include "domain/usecases/auth/auto_login_usecase.h"
#include "domain/usecases/auth/login_usecase.h"
#include "domain/usecases/auth/logout_usecase.h"
#include "platform/state/bloc.h"

#include <optional>
#include <variant>

// Why nobody is signed in, so that the sign-in screen can say it: the user
// signed out (none), the service ended the session (a 401, a failed renewal
// while signed in), or the automatic sign-in at start was refused or could
// not reach the service.
enum class SignOutReason { none, sessionEnded, autoLoginRefused, autoLoginUnreachable };

struct AuthenticationState {
    AuthenticationStatus status = AuthenticationStatus::unknown;
    User user; // the empty user unless authenticated
    SignOutReason reason = SignOutReason::none;

    static AuthenticationState unknown(SignOutReason reason = SignOutReason::none)
    {
        return {AuthenticationStatus::unknown, User{}, reason};
    }
    static AuthenticationState authenticated(User user)
    {
        return {AuthenticationStatus::authenticated, std::move(user)};
    }
    static AuthenticationState unauthenticated(SignOutReason reason = SignOutReason::none)
    {
        return {AuthenticationStatus::unauthenticated, User{}, reason};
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
    SignOutReason reason = SignOutReason::none;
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
    // Without a user the status is unknown, for the given reason.
    AuthenticationBloc(LogoutUseCase& logoutUseCase, LoginUseCase& loginUseCase,
                       AutoLoginUseCase& autoLoginUseCase, std::optional<User> user = std::nullopt,
                       SignOutReason reason = SignOutReason::none);

    // What a failed automatic sign-in tells the user: refused by the service
    // (it answered, with a refusal or an error status) or not reached at all.
    static SignOutReason reasonOfFailedAutoLogin(const DataResponse<bool>& reply);
    // A failed automatic sign-in that the service did not answer at all (no
    // connection, a reset, a time-out): no refusal, so nobody is signed out
    // for it.
    static bool isUnanswered(const DataResponse<bool>& reply);

    // The signed-in user's sign-in is still to be renewed: a signed-in start
    // owes it until its renewal in the background is answered, and a renewal
    // that got no answer is tried again once the service answers. Kept
    // beside the state, which it does not change.
    bool isRenewalOwed() const { return _renewalOwed; }
    void setRenewalOwed(bool owed) { _renewalOwed = owed; }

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
    bool _renewalOwed = false;
};
