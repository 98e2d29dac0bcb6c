#pragma once

// A bare Socket.IO 5 / Engine.IO 4 peer over a QWebSocket, just enough to
// talk to the stand-in's sync namespace: open, namespace connect (or its
// refusal), ping answers, events with one JSON argument, and a close. It has
// no code in common with the client's own channel, so a fault there cannot
// hide one of the service's.

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <functional>

namespace testsupport {

class SyncPeer {
  public:
    struct Event {
        QString name;
        QJsonValue payload;
        QByteArray raw; // the frame's JSON text, to check member order
    };

    SyncPeer()
    {
        QObject::connect(&_socket, &QWebSocket::textMessageReceived, &_socket,
                         [this](const QString& text) { onFrame(text); });
        QObject::connect(&_socket, &QWebSocket::disconnected, &_socket, [this] {
            _closed = true;
            changed();
        });
    }

    ~SyncPeer() { _socket.abort(); }

    // Opens the connection and asks for the namespace; true once admitted,
    // false on a refusal (see connectError()) or a closed connection.
    bool open(const QUrl& apiBase, const QString& userId, const QString& token)
    {
        QUrl url = apiBase;
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/socket.io/"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("EIO"), QStringLiteral("4"));
        query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
        query.addQueryItem(QStringLiteral("userId"), userId);
        query.addQueryItem(QStringLiteral("token"), token);
        url.setQuery(query);
        _socket.open(url);
        waitUntil([this] { return _admitted || !_connectError.isEmpty() || _closed; });
        return _admitted;
    }

    bool admitted() const { return _admitted; }
    bool closed() const { return _closed; }
    QString connectError() const { return _connectError; }
    const QList<Event>& events() const { return _events; }

    void emitEvent(const QString& name, const QJsonValue& payload)
    {
        const QByteArray frame =
            "42/sync," + QJsonDocument(QJsonArray{name, payload}).toJson(QJsonDocument::Compact);
        _socket.sendTextMessage(QString::fromUtf8(frame));
    }

    // Waits for the next event of that name after those already taken; an
    // empty event when the connection closes first.
    Event next(const QString& name)
    {
        const auto find = [this, &name]() -> qsizetype {
            for (qsizetype i = _taken.value(name, 0); i < _events.size(); ++i) {
                if (_events[i].name == name)
                    return i;
            }
            return -1;
        };
        waitUntil([&] { return find() >= 0 || _closed; });
        const qsizetype at = find();
        if (at < 0)
            return {};
        _taken[name] = at + 1;
        return _events[at];
    }

    int count(const QString& name) const
    {
        int n = 0;
        for (const Event& e : _events)
            n += e.name == name ? 1 : 0;
        return n;
    }

    // Waits until the service closes the connection.
    bool waitClosed()
    {
        waitUntil([this] { return _closed; });
        return _closed;
    }

  private:
    void onFrame(const QString& text)
    {
        if (text == QLatin1String("2")) {
            _socket.sendTextMessage(QStringLiteral("3"));
        } else if (text.startsWith(QLatin1Char('0'))) {
            _socket.sendTextMessage(QStringLiteral("40/sync,"));
        } else if (text.startsWith(QLatin1String("40/sync,"))) {
            _admitted = true;
        } else if (text.startsWith(QLatin1String("44/sync,"))) {
            _connectError = text.mid(8);
        } else if (text.startsWith(QLatin1String("41/sync,"))) {
            _closed = true;
        } else if (text.startsWith(QLatin1String("42/sync,"))) {
            const QByteArray raw = text.mid(8).toUtf8();
            const QJsonArray frame = QJsonDocument::fromJson(raw).array();
            _events.append({frame.at(0).toString(), frame.at(1), raw});
        }
        changed();
    }

    void changed()
    {
        if (_loop)
            _loop->quit();
    }

    // Runs the event loop until `done`; the timer is only a safety net for a
    // service that never answers, never a condition of the test.
    void waitUntil(const std::function<bool()>& done)
    {
        QTimer safety;
        safety.setSingleShot(true);
        safety.start(30000);
        while (!done() && safety.isActive()) {
            QEventLoop loop;
            _loop = &loop;
            QObject::connect(&safety, &QTimer::timeout, &loop, &QEventLoop::quit);
            loop.exec();
            _loop = nullptr;
        }
    }

    QWebSocket _socket;
    QList<Event> _events;
    QHash<QString, qsizetype> _taken;
    QString _connectError;
    QEventLoop* _loop = nullptr;
    bool _admitted = false;
    bool _closed = false;
};

} // namespace testsupport
