#pragma once

#include "app/features/auth/authentication_bloc.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <exception>

// The root view's reactions to sign-in, sign-out, HTTP failures and regained
// connectivity, without the window: the root view makes one when it starts,
// after start-up has registered every service. Like every listener it sees
// only changes from then on; what start-up did itself triggers nothing, but
// for the renewal of a signed-in start, which it runs in the background.
class DesktopAppReactions : public QObject {
    Q_OBJECT
  public:
    explicit DesktopAppReactions(QObject* parent = nullptr);

    // Applies the signed-in user's profile and moves to the right location.
    QCoro::Task<void> _initProfile();
    // Renews the sign-in and signs out for `reason` when the service refuses
    // it; when nothing answers, the renewal is owed until the service
    // answers. An answer that comes after the sign-in it renews has ended
    // changes nothing.
    QCoro::Task<void> _autoLogin(SignOutReason reason = SignOutReason::sessionEnded);

    // Paused is suspended or hidden; a switch to another window (inactive)
    // is not, so that the white noise plays on behind it.
    static bool isPaused(Qt::ApplicationState state);

  signals:
    // The application was paused: the white noise stops.
    void paused();

  private:
    // Nothing of the writer who signed out stays in the app-wide holders.
    void _forgetSignedOutWriter();
    // Sends the signed-in account's editor preferences that it has not
    // taken yet.
    QCoro::Task<void> _sendUnsentSetting();

    // The failure that was last shown as "offline": the hooks report it as
    // common right after, and one failure gets one message.
    std::exception_ptr _lastOfflineError;
    // Renewals under way.
    int _renewing = 0;
    // Counts the sign-ins of this run, so that a renewal knows whether the
    // sign-in it renews is still the one in force.
    quint64 _signIns = 0;
    // Whether the next cycle that gets through sends the editor preferences
    // the account has not taken.
    bool _settingDue = true;
    // Resends of the editor preferences under way.
    int _resendingSetting = 0;
};
