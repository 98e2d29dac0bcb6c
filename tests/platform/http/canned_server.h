#pragma once

// A loopback server that answers every request with one fixed reply and keeps
// the raw requests: for what the stand-in service cannot do on purpose
// (redirect elsewhere, set a cookie without the web API's checks).

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class CannedServer : public QObject {
  public:
    explicit CannedServer(QByteArray reply) : _reply(std::move(reply))
    {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    QByteArray& pending = _pending[socket];
                    pending += socket->readAll();
                    const qsizetype end = pending.indexOf("\r\n\r\n");
                    if (end < 0 || pending.size() < end + 4 + contentLength(pending.left(end)))
                        return;
                    requests.append(_pending.take(socket));
                    socket->write(_reply);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const QString& path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path);
    }

    QList<QByteArray> requests;

  private:
    static qsizetype contentLength(const QByteArray& head)
    {
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("content-length:"))
                return line.mid(15).trimmed().toLongLong();
        return 0;
    }

    QTcpServer _server;
    QByteArray _reply;
    QHash<QTcpSocket*, QByteArray> _pending;
};
