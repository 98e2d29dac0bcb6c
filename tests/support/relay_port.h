#pragma once

// A loopback port in front of the stand-in service that the test can take
// away and give back, as the service going down and coming up again while
// the machine's network stays up. It relays every connection to the service
// as it is, or it refuses connections (nothing listens), takes them and
// never answers (a stall: a captive portal, a network that ends short of
// the service), or takes them and resets them at once. Each change of mode
// ends the connections it holds, as a restart of the service would; but for
// those it holds back (hold: a network that delays what it carries), which
// stay until `release` passes them on to the service.

#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <utility>
#include <vector>

namespace testsupport {

class RelayPort : public QObject {
  public:
    enum class Mode { relay, refuse, stall, reset, hold };

    // Relays to the loopback port given; listens on a free port of its own,
    // which it keeps for as long as it lives.
    explicit RelayPort(quint16 target) : _target(target)
    {
        connect(&_server, &QTcpServer::newConnection, this, [this] { accept(); });
        _server.listen(QHostAddress::LocalHost);
        _port = _server.serverPort();
    }
    ~RelayPort() override { dropAll(); }

    quint16 port() const { return _port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }
    Mode mode() const { return _mode; }
    // Connections taken since the last change of mode.
    int taken() const { return _taken; }
    // Connections held back and not yet released.
    int held() const { return int(_held.size()); }

    // Passes what the held connections sent on to the service, and relays
    // them from now on.
    void release()
    {
        for (const QPointer<QTcpSocket>& client : std::exchange(_held, {}))
            if (client && client->state() == QAbstractSocket::ConnectedState)
                relay(client);
    }

    // False when the port could not be taken again.
    bool setMode(Mode mode)
    {
        _mode = mode;
        _taken = 0;
        dropAll();
        if (mode == Mode::refuse) {
            _server.close();
            return true;
        }
        return _server.isListening() || _server.listen(QHostAddress::LocalHost, _port);
    }

  private:
    void accept()
    {
        while (QTcpSocket* client = _server.nextPendingConnection()) {
            ++_taken;
            client->setParent(this);
            if (_mode == Mode::reset) {
                client->abort();
                client->deleteLater();
                continue;
            }
            if (_mode == Mode::hold) {
                // What comes waits in the socket until the release.
                _held.push_back(client);
                continue;
            }
            if (_mode == Mode::stall) {
                // Whatever comes is read and never answered.
                _pairs.push_back({client, nullptr});
                connect(client, &QTcpSocket::readyRead, client, [client] { client->readAll(); });
                continue;
            }
            relay(client);
        }
    }
    void relay(QTcpSocket* client)
    {
        auto* upstream = new QTcpSocket(this);
        _pairs.push_back({client, upstream});
        connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::connected, client,
                [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        // Either end closing closes the other, once what it sent is passed on.
        connect(client, &QTcpSocket::disconnected, upstream,
                [upstream] { upstream->disconnectFromHost(); });
        connect(upstream, &QTcpSocket::disconnected, client, [client, upstream] {
            client->write(upstream->readAll());
            client->disconnectFromHost();
        });
        upstream->connectToHost(QHostAddress::LocalHost, _target);
    }
    void dropAll()
    {
        for (auto& [client, upstream] : std::exchange(_pairs, {})) {
            for (QTcpSocket* socket : {client.data(), upstream.data()})
                if (socket) {
                    socket->disconnect();
                    socket->abort();
                    socket->deleteLater();
                }
        }
    }

    quint16 _target;
    quint16 _port = 0;
    Mode _mode = Mode::relay;
    int _taken = 0;
    QTcpServer _server;
    std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> _pairs;
    std::vector<QPointer<QTcpSocket>> _held;
};

} // namespace testsupport
