/*
 * Resolves a requested path to the page to open, redirecting where a check fails, and records it
 * on the stack. start() takes the same way as every later request. A move changes the stack first,
 * then emits the signal, then calls the listener, which receives the router itself.
 */
#include "app/core/routes/beamer_delegates.h"

#include "app/core/routes/routes.h"
#include "core/utils/logger.h"

BeamerDelegates::BeamerDelegates(QString initialPath, RouteListener routeListener,
                                 AuthenticationCheck isAuthenticated, FirstSyncCheck hasFirstSynced,
                                 QObject* parent)
    : QObject(parent), _initialPath(std::move(initialPath)),
      _routeListener(std::move(routeListener)), _isAuthenticated(std::move(isAuthenticated)),
      _hasFirstSynced(std::move(hasFirstSynced))
{
    // Without a check nobody counts as signed in: the guard sends to sign-in.
    if (!_isAuthenticated)
        _isAuthenticated = [] { return false; };
    // Without a first-sync check the profile counts as synced here.
    if (!_hasFirstSynced)
        _hasFirstSynced = [] { return true; };
}

QString BeamerDelegates::pageKeyOf(const QString& path)
{
    if (path == Routes::firstSync)
        return QStringLiteral("first_sync");
    if (path == Routes::login)
        return QStringLiteral("login");
    if (path == Routes::writing)
        return QStringLiteral("writing");
    // The empty key is what beamToNamed() refuses, so a new route needs its entry above.
    return {};
}

bool BeamerDelegates::isGuarded(const QString& path)
{
    return path == Routes::writing || path == Routes::firstSync;
}

void BeamerDelegates::start()
{
    beamToNamed(_initialPath, true);
}

void BeamerDelegates::beamToNamed(const QString& path, bool replace)
{
    if (pageKeyOf(path).isEmpty()) {
        Logger::info(QStringLiteral("no screen at %1").arg(path));
        return;
    }
    QString target = path;
    // Sign-in is checked before the first sync: a signed-out user asking for writing gets login in
    // either case. Both redirects clear the stack, so no earlier page stays below.
    if (isGuarded(path) && !_isAuthenticated()) {
        target = Routes::login;
        _stack.clear();
    } else if (path == Routes::writing && !_hasFirstSynced()) {
        target = Routes::firstSync;
        _stack.clear();
    } else if (replace && !_stack.isEmpty()) {
        // From [login], writing with `replace` gives [writing], without it [login, writing].
        _stack.removeLast();
    }
    _stack.append(target);
    Q_EMIT locationChanged(target);
    if (_routeListener)
        _routeListener(RouteInformation{target}, *this);
}
