#pragma once

// Runs tests/support/socketio_fixture.js, a small server on the real
// socket.io package (testing/service/node_modules), on a free loopback port,
// and reads what it reports. Waiting runs the event loop, so the client under
// test keeps working while a test waits; every wait is bounded only so that
// a broken test fails instead of hanging.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace testsupport {

class SocketIoFixture {
  public:
    struct Options {
        int pingIntervalMs = 25000;
        int pingTimeoutMs = 20000;
        // Serves TLS (wss) with these PEM files when both are given.
        QString tlsKeyFile;
        QString tlsCertFile;
    };

    SocketIoFixture();
    ~SocketIoFixture();
    SocketIoFixture(const SocketIoFixture&) = delete;
    SocketIoFixture& operator=(const SocketIoFixture&) = delete;

    // False, with the reason in errorString(), when the server does not come up.
    bool start(Options options);
    bool start() { return start(Options{}); }
    QString errorString() const { return _error; }

    // "http://127.0.0.1:<port>" ("https" with TLS); the namespace is "/sync".
    QUrl base() const;
    QUrl syncAddress() const;

    // Runs a command and waits for the server to have carried it out.
    bool command(QJsonObject command);
    bool emitEvent(const QString& event, const QString& argText);
    bool sendFrame(const QString& text);

    // Everything reported so far, oldest first.
    QList<QJsonObject> records() const { return _records; }
    QList<QJsonObject> records(const QString& type) const;
    // Waits until `count` records of the type have come (and returns the
    // last of them), or until one matches.
    QJsonObject waitFor(const QString& type, int count = 1);
    QJsonObject waitFor(const QString& type, const std::function<bool(const QJsonObject&)>& match);
    // Runs the event loop until `done` holds.
    static bool waitUntil(const std::function<bool()>& done, int boundMs = 20000);

  private:
    void _read();

    std::unique_ptr<QProcess> _process;
    QByteArray _pending;
    QList<QJsonObject> _records;
    int _port = 0;
    bool _tls = false;
    int _nextId = 1;
    QString _error;
};

} // namespace testsupport
