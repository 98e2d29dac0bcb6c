#pragma once

#include "platform/socketio/socketio_packet.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

class QWebSocket;

namespace socketio {

// An address this client does not connect to (plain ws to another machine, a
// scheme it does not speak). The text never holds the query.
class Error : public std::runtime_error {
  public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct SocketOptions {
    // The connection query, sent in this order after Engine.IO's own members.
    // The service reads the user and the token here; the values are
    // percent-encoded and never logged.
    QList<std::pair<QString, QString>> query;
    bool reconnection = true;
    // Reconnection back-off: the first wait, doubled per failed attempt with
    // the jitter below, capped at the maximum. Tests set them to 0.
    int reconnectionDelayMs = 1000;
    int reconnectionDelayMaxMs = 5000;
    double randomizationFactor = 0.5;
    // No namespace connection this long after an attempt starts: the attempt
    // is given up ("connect_timeout") and the next one is scheduled.
    int connectTimeoutMs = 20000;
    // Frames larger than this are refused and the connection dropped, as the
    // HTTP client refuses replies of that size.
    qint64 maxPayloadBytes = qint64(32) * 1024 * 1024;
};

// One Socket.IO socket on one namespace, over its own Engine.IO connection on
// a websocket (no long-polling, never shared). It connects by itself once
// opened, answers the server's pings, treats the connection as lost when no
// ping arrives within pingInterval + pingTimeout, and reconnects with back-off
// after a lost connection, a failed attempt or a connect time-out. It does not
// reconnect after the server refused the namespace ("connect_error" from the
// server) or disconnected it: that is the server's decision.
//
// Events for handlers (on), each with one JSON argument:
//   "connect"          null
//   "connect_error"    the reason, a text fit for a log line
//   "connect_timeout"  the time-out in milliseconds
//   "disconnect"       the reason: "io server disconnect", "io client
//                      disconnect", "ping timeout", "transport close",
//                      "transport error" or "parse error"
//   any other name     the first argument of the server's event
// Handlers run on the event loop; one that throws is logged and the others
// still run.
//
// Build it with create(): the socket is then deleted with deleteLater once
// the last owner lets go, which makes it safe to drop from inside a handler.
class Socket : public QObject {
    Q_OBJECT

  public:
    using Handler = std::function<void(const Json& arg)>;
    using AckHandler = std::function<void(const Json& args)>;

    enum class State {
        closed,     // not opened yet, or disconnected on purpose or by the server
        connecting, // an attempt runs: websocket, Engine.IO open, namespace connect
        connected,
        waiting, // between a lost connection and the next attempt
        destroyed,
    };
    Q_ENUM(State)

    // `address`: http, https, ws or wss, the host and port, and the namespace
    // as its path ("http://127.0.0.1:47300/sync" is the namespace "/sync").
    // wss (and https) is TLS verified against the system's certificates;
    // plain ws only to a loopback host. Throws Error for any other address.
    Socket(const QUrl& address, SocketOptions options = {}, QObject* parent = nullptr);
    ~Socket() override;
    static std::shared_ptr<Socket> create(const QUrl& address, SocketOptions options = {});

    // Why the address is refused; empty when it is fine.
    static QString checkAddress(const QUrl& address);
    // The Engine.IO address of a socket: scheme, host, port, "/socket.io/",
    // "EIO=4&transport=websocket" and the query, each value percent-encoded.
    static QUrl engineUrl(const QUrl& address, const QList<std::pair<QString, QString>>& query);

    // Starts connecting; does nothing unless the socket is closed.
    void open();
    // Leaves the namespace (the server is told), closes the connection and
    // delivers "disconnect" with "io client disconnect" when it was
    // connected. No reconnection until open() is called again. (Not named
    // disconnect(): that would hide QObject's.)
    void disconnectFromServer();
    // Closes without delivering anything more; the socket is dead for good.
    void destroy();
    // Drops every handler and waiting event, then disconnectFromServer():
    // no handler runs from inside it or after it.
    void dispose();

    void on(const QString& event, Handler handler);
    void off(const QString& event);

    // Sends an event with one argument. While not connected the event waits
    // and goes out on connect; of the waiting events only the newest of each
    // name is kept. Nothing is sent once the socket is destroyed.
    void send(const QString& event, Json arg);
    // The same, and `ack` runs with the server's acknowledgement (the array
    // of its arguments). An acknowledgement that never comes, because the
    // connection was lost first, never runs it.
    void send(const QString& event, Json arg, AckHandler ack);

    // The connection query; a new one is sent from the next attempt on
    // (a renewed token, say), the current connection keeps the old one.
    QList<std::pair<QString, QString>> query() const { return _options.query; }
    void setQuery(QList<std::pair<QString, QString>> query);

    State state() const { return _state; }
    bool isConnected() const { return _state == State::connected; }
    // The server ended the namespace session ("io server disconnect") and
    // nothing opened or closed the socket since. Socket.IO leaves the
    // reconnection to the owner then: open() when it next needs the server.
    bool wasDisconnectedByServer() const { return _disconnectedByServer; }
    // The server refused the namespace ("connect_error" from the server, not
    // from a connection that could not be made) and nothing opened or closed
    // the socket since.
    bool wasRefusedByServer() const { return _refusedByServer; }
    // The namespace session id while connected.
    QString id() const { return _sid; }
    QString nsp() const { return _nsp; }
    // The address without its query, fit for a log line.
    QString displayAddress() const { return _display; }

  signals:
    // For observers; handlers have run first.
    void connected();
    void disconnected(const QString& reason);
    void connectError(const QString& message);
    void connectTimedOut();
    void eventReceived(const QString& event);

  private:
    struct Outgoing {
        QString event;
        Json arg;
        AckHandler ack;
    };

    void _startAttempt();
    void _teardown(bool tellServer);
    void _onText(const QString& message);
    void _onEngineOpen(QByteArrayView data);
    void _onPacket(Packet packet);
    void _onNamespaceConnected(const Packet& packet);
    // The connection went away: delivers "disconnect" (when it was
    // connected) or "connect_error" and schedules the next attempt.
    void _onLost(const QString& reason, const QString& message);
    // After a failed attempt: the next one, unless handlers changed the state.
    void _retryUnlessChanged();
    void _scheduleReconnect();
    void _transmit(Outgoing outgoing);
    void _sendFrame(const QByteArray& frame);
    void _flushQueue();
    // Runs the handlers of an event; false when a handler destroyed the
    // socket, deleted it or dropped the handlers.
    bool _deliver(const QString& event, const Json& arg);

    QString _nsp;
    QUrl _address;
    QUrl _engineUrl;
    QString _display;
    SocketOptions _options;
    State _state = State::closed;
    QWebSocket* _ws = nullptr;
    // Every attempt and every teardown moves it on; signals of an older
    // websocket or timer carry an older value and are dropped.
    quint64 _generation = 0;
    // Moved on when handlers are dropped, so that a delivery in progress stops.
    quint64 _handlerEpoch = 0;
    bool _engineOpen = false;
    int _pingWindowMs = 0;
    qint64 _serverMaxPayload = 0;
    int _attempts = 0;
    bool _disconnectedByServer = false;
    bool _refusedByServer = false;
    QString _sid;
    QString _lastError;
    QTimer _watchdog;
    QTimer _connectTimer;
    QTimer _reconnectTimer;
    QHash<QString, QList<Handler>> _handlers;
    QList<Outgoing> _queue;
    QHash<qint64, AckHandler> _acks;
    qint64 _nextAckId = 0;
};

} // namespace socketio
