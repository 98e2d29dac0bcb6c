#pragma once

#include "platform/http/persistent_cookie_jar.h"
#include "platform/socketio/socketio_socket.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

// The channel client's base: one socket at a time to the web API's host,
// authenticated by the access token of the cookie store. Every connect
// replaces the socket; the one before is destroyed and delivers nothing more.
class SocketClient {
  public:
    using Query = QList<std::pair<QString, QString>>;

    // `options` tunes the socket (back-off, time-outs); its query is the
    // connect's own.
    SocketClient(PersistentCookieJar& cookieJar, QString baseUrl,
                 socketio::SocketOptions options = {});
    virtual ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    PersistentCookieJar& cookieJar() const { return _cookieJar; }
    QString baseUrl() const { return _baseUrl; }
    // The socket of the last connect (destroyed or disposed sockets included);
    // none before the first.
    std::shared_ptr<socketio::Socket> socket() const { return _socket; }

    // Destroys the current socket and opens a new one to the base address +
    // "/sync" with the query and "token" (the access token, "" when there is
    // none). It connects by itself; this does not wait for it. A TransportError
    // when the address is refused (plain ws to another machine).
    QCoro::Task<void> connect(Query query);

    // The value of the first "accessToken" cookie for the base address; "".
    QCoro::Task<QString> _getToken();
    // Leaves exactly one "accessToken" cookie for the base address, holding
    // the token; the cookie store keeps its value in the credential store.
    QCoro::Task<void> _setToken(QString token);

  protected:
    // connect(), with `prepare` registering handlers of its own before the
    // socket starts connecting; gives the socket it opened (already destroyed
    // when a connect that started later replaced it meanwhile).
    QCoro::Task<std::shared_ptr<socketio::Socket>>
    _connect(Query query, std::function<void(socketio::Socket&)> prepare);

  private:
    PersistentCookieJar& _cookieJar;
    QString _baseUrl;
    socketio::SocketOptions _options;
    std::shared_ptr<socketio::Socket> _socket;
    quint64 _connects = 0;
};
