#pragma once

// A loopback HTTP peer that misbehaves on purpose, for the clients that do
// not go through HttpClient: it takes a request and then either never
// answers, or answers 200 with a body that goes on and on (up to `floodBytes`,
// so that a client without a cap still ends).

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

class HostileServer : public QObject {
  public:
    enum class Mode { stall, flood };
    static constexpr qint64 kChunk = 256 * 1024;

    explicit HostileServer(Mode mode, qint64 floodBytes = 80LL * 1024 * 1024)
        : _mode(mode), _floodBytes(floodBytes)
    {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                connect(socket, &QTcpSocket::bytesWritten, socket,
                        [this, socket] { flood(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    if (!_sentAll)
                        ++cutByClient;
                    socket->deleteLater();
                });
            }
        });
    }

    QString url(const QString& path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path);
    }
    QString dsn() const
    {
        return QStringLiteral("http://key@127.0.0.1:%1/1").arg(_server.serverPort());
    }

    int requests = 0;
    // Connections the client ended before the server was done with them.
    int cutByClient = 0;
    qint64 sent = 0;

  private:
    void read(QTcpSocket* socket)
    {
        _pending += socket->readAll();
        const qsizetype end = _pending.indexOf("\r\n\r\n");
        if (end < 0 || _answered)
            return;
        qint64 length = 0;
        for (const QByteArray& line : _pending.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (_pending.size() < end + 4 + length)
            return;
        ++requests;
        _answered = true;
        if (_mode == Mode::stall)
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Connection: close\r\n\r\n");
        flood(socket);
    }
    void flood(QTcpSocket* socket)
    {
        if (_mode != Mode::flood || !_answered || _sentAll ||
            socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > kChunk)
            return;
        if (sent >= _floodBytes) {
            _sentAll = true;
            socket->disconnectFromHost();
            return;
        }
        socket->write(QByteArray(kChunk, ' '));
        sent += kChunk;
    }

    Mode _mode;
    qint64 _floodBytes;
    QTcpServer _server;
    QByteArray _pending;
    bool _answered = false;
    bool _sentAll = false;
};

} // namespace testsupport
