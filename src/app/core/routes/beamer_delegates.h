#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

struct RouteInformation {
    QString location; // empty: the change reported none
};

// The router: maps each path to its screen's page key, keeps the stack of
// pages, and sends a signed-out user who asks for the writing or first-sync
// screen to the sign-in screen instead. A signed-in user whose account has not
// been downloaded on this machine is sent from the writing screen to the
// first-sync screen: the writing screen would otherwise make a notebook of its
// own before the account's arrived. The screen host shows the top page.
class BeamerDelegates : public QObject {
    Q_OBJECT
  public:
    using RouteListener = std::function<void(const RouteInformation&, BeamerDelegates&)>;
    using AuthenticationCheck = std::function<bool()>;
    using FirstSyncCheck = std::function<bool()>;

    // The guard's checks; start-up asks the sign-in state and the profile.
    // Without them nobody counts as signed in, and a signed-in profile as
    // synced on this machine.
    BeamerDelegates(QString initialPath, RouteListener routeListener,
                    AuthenticationCheck isAuthenticated = {}, FirstSyncCheck hasFirstSynced = {},
                    QObject* parent = nullptr);

    // The page key of a path ("login", "first_sync", "writing"); "" for a
    // path without a screen.
    static QString pageKeyOf(const QString& path);
    static bool isGuarded(const QString& path);

    // Opens the first path, through the guard. The screen host calls it
    // when it is attached.
    void start();
    // Goes to a path, on top of the stack or in place of the current page.
    // A path without a screen changes nothing.
    void beamToNamed(const QString& path, bool replace = false);

    QString currentLocation() const { return _stack.isEmpty() ? QString() : _stack.last(); }
    QString currentPageKey() const { return pageKeyOf(currentLocation()); }
    QStringList stack() const { return _stack; }

  signals:
    void locationChanged(const QString& location);

  private:
    QString _initialPath;
    RouteListener _routeListener;
    AuthenticationCheck _isAuthenticated;
    FirstSyncCheck _hasFirstSynced;
    QStringList _stack;
};
