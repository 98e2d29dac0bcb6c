/*
 * Opens an authenticated socket and keeps its access token current. A connect destroys the
 * previous socket, reads the token from the cookie store, puts it in the query, registers the
 * handlers and opens the new socket last. Another connect can start while the token is being read,
 * so a counter decides which one keeps its socket. A token renewed by the service goes two ways:
 * into the live socket's query for its own reconnections, and into the cookie store for later
 * connects.
 */
#include "data/datasources/remote/socket_client.h"

#include "core/utils/fire_and_forget.h"
#include "data/datasources/remote/token_interceptor.h"
#include "data/models/json_reader.h"
#include "domain/core/errors.h"

#include <QDateTime>
#include <QNetworkCookie>

namespace {

const QByteArray kTokenCookie(TokenInterceptor::kCookie);

// Strips all trailing slashes, so that a base ending in "/" or "//" does not give "//sync" once
// the path is appended.
QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

} // namespace

SocketClient::SocketClient(PersistentCookieJar& cookieJar, QString baseUrl,
                           socketio::SocketOptions options)
    : _cookieJar(cookieJar), _baseUrl(std::move(baseUrl)), _options(std::move(options))
{
}

SocketClient::~SocketClient()
{
    // Its handlers call back into this client.
    if (_socket)
        _socket->destroy();
}

QCoro::Task<void> SocketClient::connect(Query query)
{
    auto connecting = _connect(std::move(query), {});
    co_await std::move(connecting);
}

QCoro::Task<std::shared_ptr<socketio::Socket>>
SocketClient::_connect(Query query, std::function<void(socketio::Socket&)> prepare)
{
    if (_socket)
        _socket->destroy();
    // Numbered before the wait: if attempt 1 is still reading its token when attempt 2 starts, the
    // counter stands at 2 when attempt 1 resumes, and attempt 1 gives up its socket.
    const quint64 attempt = ++_connects;
    auto reading = _getToken();
    const QString token = co_await std::move(reading);
    // A "token" from the caller is dropped, so that the query holds exactly one, the stored one.
    query.removeIf([](const auto& member) { return member.first == u"token"; });
    query.append({QStringLiteral("token"), token});
    socketio::SocketOptions options = _options;
    options.query = std::move(query);
    std::shared_ptr<socketio::Socket> socket;
    try {
        socket = socketio::Socket::create(
            QUrl(withoutTrailingSlash(_baseUrl) + QStringLiteral("/sync")), std::move(options));
    } catch (const socketio::Error& error) {
        // After this _socket still points to the earlier socket, already destroyed above.
        throw TransportError(0, error.message());
    }
    // A connect that started later wins, whichever read its token first:
    // this socket is dead at once.
    if (attempt != _connects) {
        socket->destroy();
        co_return socket;
    }
    if (_socket)
        _socket->destroy();
    _socket = socket;
    socket->on(QStringLiteral("error"), [](const socketio::Json&) {});
    // The socket owns its handlers: the pointer lives as long as this one.
    socketio::Socket* renewed = socket.get();
    socket->on(QStringLiteral("updateAccessToken"), [this, renewed](const socketio::Json& payload) {
        // A malformed payload changes neither the query nor the stored cookie.
        if (!payload.is_object())
            return;
        const auto it = payload.find("token");
        if (it == payload.end() || !it->is_string())
            return;
        const QString token = json::toQString(it->get<std::string>());
        // A reconnection of this socket presents the renewed token: the
        // service may have ended the old one.
        Query next = renewed->query();
        for (auto& member : next)
            if (member.first == u"token")
                member.second = token;
        renewed->setQuery(std::move(next));
        // The handler cannot wait for the store; the query is already renewed, so a reconnection
        // does not depend on this write.
        fireAndForget(_setToken(token),
                      QStringLiteral("the renewed access token could not be stored"));
    });
    if (prepare)
        prepare(*socket);
    socket->open();
    co_return socket;
}

QCoro::Task<QString> SocketClient::_getToken()
{
    auto loading = _cookieJar.loadForRequest(QUrl(_baseUrl));
    const QList<QNetworkCookie> cookies = co_await std::move(loading);
    for (const QNetworkCookie& cookie : cookies)
        if (cookie.name() == kTokenCookie)
            co_return QString::fromUtf8(cookie.value());
    co_return QString();
}

// Expires the matching cookies and adds the new one in a single save: two stored copies under
// different paths give a list of three, two expired and one renewed. The renewed one goes last, so
// that an expired copy of the same path does not delete it when the list is applied in order.
QCoro::Task<void> SocketClient::_setToken(QString token)
{
    const QUrl base(_baseUrl);
    auto loading = _cookieJar.loadForRequest(base);
    const QList<QNetworkCookie> cookies = co_await std::move(loading);
    QList<QNetworkCookie> changes;
    // An expired cookie deletes the stored one of the same name, domain and path.
    for (QNetworkCookie cookie : cookies) {
        if (cookie.name() != kTokenCookie)
            continue;
        cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        changes.append(cookie);
    }
    QNetworkCookie renewed(kTokenCookie, token.toUtf8());
    renewed.setPath(QStringLiteral("/"));
    renewed.setHttpOnly(true);
    // A Secure cookie is not sent over plain http, so the flag follows the scheme of the base
    // address.
    renewed.setSecure(base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0);
    changes.append(renewed);
    auto saving = _cookieJar.saveFromResponse(base, changes);
    co_await std::move(saving);
}
