#pragma once

#include "data/datasources/remote/socket_client.h"
#include "data/models/json_reader.h"
#include "domain/reposities/sync_reposity.h"

#include <QString>

#include <memory>

// The sync channel's client: the process has exactly one, in ApiDataSource.
class SyncClient : public SocketClient {
  public:
    using SocketClient::SocketClient;

    // Connects for the user and registers "pulled" and, when given, "pushed"
    // on the new socket only: the next start drops them with the socket.
    // Each payload reaches its handler read, or as the reason it could not be
    // read. The socket is none only when connecting left none.
    QCoro::Task<std::shared_ptr<SyncSocket>> start(SyncReposity::PulledHandler onPulled,
                                                   SyncReposity::PushedHandler onPushed,
                                                   QString userId);

    // Emit "push" {userId, lastPulledAt, changes: the change map's JSON text}
    // and "pull" {userId, lastPulledAt, schemaVersion} on the current socket;
    // nothing without one. Until the socket is connected the newest of each
    // waits for it; a socket that the service disconnected is opened again.
    void push(Json changes, qint64 lastPulledAt, const QString& userId);
    void pull(qint64 lastPulledAt, const QString& schemaVersion, const QString& userId);

  private:
    // {userId, lastPulledAt, <key>: value}, in that order.
    void _send(const QString& event, const QString& userId, qint64 lastPulledAt, const char* key,
               Json value);
};

// The domain's socket over a channel socket.
class SyncChannelSocket : public SyncSocket {
  public:
    explicit SyncChannelSocket(std::shared_ptr<socketio::Socket> socket)
        : _socket(std::move(socket))
    {
    }

    void dispose() override { _socket->dispose(); }
    void onConnectError(std::function<void(QString message, bool refused)> handler) override;
    void onConnectTimeout(std::function<void()> handler) override;
    void onDisconnect(std::function<void(QString reason)> handler) override;

    socketio::Socket& socket() const { return *_socket; }

  private:
    std::shared_ptr<socketio::Socket> _socket;
};
