#pragma once

// A stand-in for the crash-report service on loopback: it takes HTTP/1.1
// requests, answers 200 and keeps what arrived, so that tests can check what
// a report carried on the wire.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

struct ReceivedRequest {
    QByteArray method;
    QByteArray path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

class EnvelopeReceiver : public QObject {
  public:
    EnvelopeReceiver()
    {
        _server.listen(QHostAddress::LocalHost);
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return _server.serverPort(); }
    // The DSN under which reports reach this receiver.
    QString dsn(const QString& key = QStringLiteral("pubkey42"),
                const QString& project = QStringLiteral("7")) const
    {
        return QStringLiteral("http://%1@127.0.0.1:%2/%3").arg(key).arg(port()).arg(project);
    }

    QList<ReceivedRequest> requests;

  private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = _buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        ReceivedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
        request.method = start.value(0);
        request.path = start.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        requests.append(request);
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: "
                      "application/json\r\n\r\n{}");
    }

    QTcpServer _server;
    QHash<QTcpSocket*, QByteArray> _buffers;
};
