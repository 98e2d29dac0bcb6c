#include "data/datasources/remote/sync_client.h"

#include "data/models/sync_payload_reader.h"

QCoro::Task<std::shared_ptr<SyncSocket>> SyncClient::start(SyncReposity::PulledHandler onPulled,
                                                           SyncReposity::PushedHandler onPushed,
                                                           QString userId)
{
    // The handlers go on before the socket connects, so that no reply can
    // come first.
    auto prepare = [onPulled = std::move(onPulled),
                    onPushed = std::move(onPushed)](socketio::Socket& socket) {
        if (onPulled)
            socket.on(QStringLiteral("pulled"), [onPulled](const socketio::Json& payload) {
                onPulled(syncpayload::pulledReply(payload));
            });
        if (onPushed)
            socket.on(QStringLiteral("pushed"), [onPushed](const socketio::Json& payload) {
                onPushed(syncpayload::pushedReply(payload));
            });
    };
    auto connecting = _connect({{QStringLiteral("userId"), userId}}, std::move(prepare));
    std::shared_ptr<socketio::Socket> socket = co_await std::move(connecting);
    if (!socket)
        co_return std::shared_ptr<SyncSocket>();
    co_return std::make_shared<SyncChannelSocket>(std::move(socket));
}

void SyncClient::push(Json changes, qint64 lastPulledAt, const QString& userId)
{
    // The changes go as one text, and they may hold a page of megabytes:
    // each copy of them alive while the frame is written is one more.
    std::string text = json::dumpText(changes);
    changes = Json();
    _send(QStringLiteral("push"), userId, lastPulledAt, "changes", std::move(text));
}

void SyncClient::pull(qint64 lastPulledAt, const QString& schemaVersion, const QString& userId)
{
    _send(QStringLiteral("pull"), userId, lastPulledAt, "schemaVersion",
          json::fromQString(schemaVersion));
}

void SyncClient::_send(const QString& event, const QString& userId, qint64 lastPulledAt,
                       const char* key, Json value)
{
    const std::shared_ptr<socketio::Socket> current = socket();
    if (!current)
        return;
    Json payload = Json::object();
    payload["userId"] = json::fromQString(userId);
    payload["lastPulledAt"] = lastPulledAt;
    payload[key] = std::move(value);
    current->send(event, std::move(payload));
    // The service closed the session (a disposed socket is never reopened):
    // the engine's next request opens it again, else the schedule would wait
    // on a closed socket for the rest of the run.
    if (current->wasDisconnectedByServer())
        current->open();
}

namespace {

QString textOf(const socketio::Json& value)
{
    return value.is_string() ? json::toQString(value.get_ref<const std::string&>()) : QString();
}

} // namespace

void SyncChannelSocket::onConnectError(std::function<void(QString message, bool refused)> handler)
{
    // The socket owns its handlers: the pointer lives as long as this one.
    socketio::Socket* socket = _socket.get();
    _socket->on(QStringLiteral("connect_error"),
                [handler = std::move(handler), socket](const socketio::Json& arg) {
                    handler(textOf(arg), socket->wasRefusedByServer());
                });
}

void SyncChannelSocket::onConnectTimeout(std::function<void()> handler)
{
    _socket->on(QStringLiteral("connect_timeout"),
                [handler = std::move(handler)](const socketio::Json&) { handler(); });
}

void SyncChannelSocket::onDisconnect(std::function<void(QString reason)> handler)
{
    _socket->on(
        QStringLiteral("disconnect"),
        [handler = std::move(handler)](const socketio::Json& arg) { handler(textOf(arg)); });
}
