#include "support/socketio_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTimer>

namespace testsupport {

namespace {

QString sourceDir()
{
    const QByteArray env = qgetenv("PENMOOR_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(PENMOOR_SOCKETIO_FIXTURE_SOURCE_DIR)
                         : QString::fromLocal8Bit(env);
}

} // namespace

SocketIoFixture::SocketIoFixture() = default;

SocketIoFixture::~SocketIoFixture()
{
    if (!_process)
        return;
    QObject::disconnect(_process.get(), nullptr, nullptr, nullptr);
    _process->closeWriteChannel();
    if (!_process->waitForFinished(5000)) {
        _process->kill();
        _process->waitForFinished(5000);
    }
}

bool SocketIoFixture::waitUntil(const std::function<bool()>& done, int boundMs)
{
    if (done())
        return true;
    // Woken by every event; the timer only bounds a test that went wrong.
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    while (!done() && bound.isActive()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

bool SocketIoFixture::start(Options options)
{
    QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
    if (node.isEmpty()) {
        _error = QStringLiteral("node is not on PATH");
        return false;
    }
    const QDir root(sourceDir());
    const QString script = root.filePath(QStringLiteral("tests/support/socketio_fixture.js"));
    const QString package = root.filePath(QStringLiteral("testing/service/node_modules/socket.io"));
    if (!QFileInfo::exists(package)) {
        _error =
            QStringLiteral("no socket.io package at %1 (scripts/setup installs it)").arg(package);
        return false;
    }
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(_process.get(), &QProcess::readyReadStandardOutput, [this] { _read(); });
    QStringList arguments = {script,
                             QStringLiteral("--socketio"),
                             package,
                             QStringLiteral("--ping-interval"),
                             QString::number(options.pingIntervalMs),
                             QStringLiteral("--ping-timeout"),
                             QString::number(options.pingTimeoutMs)};
    _tls = !options.tlsKeyFile.isEmpty() && !options.tlsCertFile.isEmpty();
    if (_tls)
        arguments << QStringLiteral("--tls-key") << options.tlsKeyFile
                  << QStringLiteral("--tls-cert") << options.tlsCertFile;
    _process->start(node, arguments);
    if (!_process->waitForStarted(30000)) {
        _error = QStringLiteral("node did not start: %1").arg(_process->errorString());
        return false;
    }
    const QJsonObject ready = waitFor(QStringLiteral("ready"));
    _port = ready.value(QStringLiteral("port")).toInt();
    if (_port <= 0) {
        _error = QStringLiteral("the fixture printed no ready line");
        return false;
    }
    return true;
}

QUrl SocketIoFixture::base() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(_tls ? "https" : "http").arg(_port));
}

QUrl SocketIoFixture::syncAddress() const
{
    QUrl address = base();
    address.setPath(QStringLiteral("/sync"));
    return address;
}

void SocketIoFixture::_read()
{
    _pending += _process->readAllStandardOutput();
    qsizetype newline;
    while ((newline = _pending.indexOf('\n')) >= 0) {
        const QByteArray line = _pending.left(newline);
        _pending.remove(0, newline + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            _records.append(doc.object());
    }
}

QList<QJsonObject> SocketIoFixture::records(const QString& type) const
{
    QList<QJsonObject> found;
    for (const QJsonObject& record : _records)
        if (record.value(QStringLiteral("type")).toString() == type)
            found.append(record);
    return found;
}

QJsonObject SocketIoFixture::waitFor(const QString& type, int count)
{
    waitUntil([&] { return records(type).size() >= count; });
    const QList<QJsonObject> found = records(type);
    return found.size() >= count ? found.at(count - 1) : QJsonObject();
}

QJsonObject SocketIoFixture::waitFor(const QString& type,
                                     const std::function<bool(const QJsonObject&)>& match)
{
    QJsonObject hit;
    waitUntil([&] {
        for (const QJsonObject& record : records(type))
            if (match(record)) {
                hit = record;
                return true;
            }
        return false;
    });
    return hit;
}

bool SocketIoFixture::command(QJsonObject command)
{
    if (!_process)
        return false;
    const int id = _nextId++;
    command.insert(QStringLiteral("id"), id);
    _process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    const QJsonObject done = waitFor(QStringLiteral("done"), [id](const QJsonObject& record) {
        return record.value(QStringLiteral("id")).toInt() == id;
    });
    return !done.isEmpty() && !done.contains(QStringLiteral("error"));
}

bool SocketIoFixture::emitEvent(const QString& event, const QString& argText)
{
    return command({{QStringLiteral("cmd"), QStringLiteral("emit")},
                    {QStringLiteral("event"), event},
                    {QStringLiteral("argText"), argText}});
}

bool SocketIoFixture::sendFrame(const QString& text)
{
    return command(
        {{QStringLiteral("cmd"), QStringLiteral("frame")}, {QStringLiteral("text"), text}});
}

} // namespace testsupport
