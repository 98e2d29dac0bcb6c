/*
 * Turns sign-in events into states, and lets the registered flusher finish before a sign-out goes
 * on. A caller first awaits a method such as logout(), judges its reply, and then adds the event
 * that onEvent() translates, because logout() itself emits no state. The two static helpers sort a
 * failed automatic sign-in by whether the service answered.
 */
#include "app/features/auth/authentication_bloc.h"

#include "domain/core/errors.h"

#include <QPointer>

namespace {

AuthenticationState userState(const User& user)
{
    return user == User{} ? AuthenticationState::unauthenticated()
                          : AuthenticationState::authenticated(user);
}

} // namespace

AuthenticationBloc::AuthenticationBloc(LogoutUseCase& logoutUseCase, LoginUseCase& loginUseCase,
                                       AutoLoginUseCase& autoLoginUseCase, std::optional<User> user,
                                       SignOutReason reason)
    : Bloc(user ? AuthenticationState::authenticated(*user) : AuthenticationState::unknown(reason)),
      _loginUseCase(loginUseCase), _logoutUseCase(logoutUseCase),
      _autoLoginUseCase(autoLoginUseCase)
{
}

QCoro::Task<DataResponse<bool>> AuthenticationBloc::logout()
{
    if (_beforeSignOut) {
        QCoro::Task<void> stored = _beforeSignOut();
        co_await std::move(stored);
    }
    QCoro::Task<DataResponse<bool>> done = _logoutUseCase.call({});
    co_return co_await std::move(done);
}

QCoro::Task<void> AuthenticationBloc::onEvent(AuthenticationEvent event)
{
    if (const auto* changed = std::get_if<AuthenticationUserChanged>(&event)) {
        // A sign-in with the password owes no renewal.
        _renewalOwed = false;
        emitState(userState(changed->user));
    } else if (const auto* status = std::get_if<AuthenticationStatusChanged>(&event)) {
        switch (status->status) {
        case AuthenticationStatus::unauthenticated:
            emitState(AuthenticationState::unauthenticated());
            break;
        case AuthenticationStatus::authenticated:
            // The event carries no user, so the one already in the state is kept; if that is the
            // empty user, the result is unauthenticated.
            emitState(userState(state().user));
            break;
        case AuthenticationStatus::unknown:
            emitState(AuthenticationState::unknown());
            break;
        }
    } else {
        // Signed out: the writing screen goes, its last edit stored first.
        const SignOutReason reason = std::get<AuthenticationLogoutRequested>(event).reason;
        _renewalOwed = false;
        // The bloc can be destroyed while the flusher is suspended; the guarded pointer keeps the
        // emit from touching a dead object.
        QPointer<AuthenticationBloc> self(this);
        if (_beforeSignOut) {
            QCoro::Task<void> stored = _beforeSignOut();
            co_await std::move(stored);
        }
        if (self)
            emitState(AuthenticationState::unauthenticated(reason));
    }
    co_return;
}

SignOutReason AuthenticationBloc::reasonOfFailedAutoLogin(const DataResponse<bool>& reply)
{
    // Rethrowing a null exception pointer is undefined, so a failure without one is settled here,
    // as refused.
    if (!reply.failure || !reply.failure->error)
        return SignOutReason::autoLoginRefused;
    try {
        std::rethrow_exception(reply.failure->error);
    } catch (const TransportError& error) {
        return error.answered() ? SignOutReason::autoLoginRefused
                                : SignOutReason::autoLoginUnreachable;
    } catch (...) {
    }
    // Exceptions other than TransportError end up here too and count as unreachable.
    return SignOutReason::autoLoginUnreachable;
}

bool AuthenticationBloc::isUnanswered(const DataResponse<bool>& reply)
{
    // The leading :: picks the free function; without it the name would find this member.
    return !reply.success && reply.failure && ::isUnanswered(reply.failure->error);
}
