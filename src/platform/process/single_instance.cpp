#include "platform/process/single_instance.h"

#include "core/utils/logger.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace {

const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");

QString canonicalFolder(const QString& folder)
{
    const QString canonical = QDir(folder).canonicalPath();
    return canonical.isEmpty() ? QDir(folder).absolutePath() : canonical;
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QObject* parent)
    : QObject(parent), _folder(std::move(dataFolder))
{
}

SingleInstance::~SingleInstance()
{
    if (_server)
        _server->close();
    if (_lock)
        _lock->unlock();
}

QString SingleInstance::lockPath(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral(".penmoor.lock"));
}

QString SingleInstance::serverName(const QString& dataFolder)
{
    // A short name of the folder's path: socket paths are bounded, and a path
    // holds characters that a socket name may not.
    const QByteArray digest =
        QCryptographicHash::hash(canonicalFolder(dataFolder).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("penmoor-") + QString::fromLatin1(digest.toHex().left(32));
}

SingleInstance::Outcome SingleInstance::start(int waitMs)
{
    QDir().mkpath(_folder);
    _lock = std::make_unique<QLockFile>(lockPath(_folder));
    // Never stale by age: a program that runs for days keeps the folder. A
    // lock whose process has gone is stale whatever its age.
    _lock->setStaleLockTime(0);
    if (_lock->tryLock(0)) {
        _listen();
        return Outcome::first;
    }
    if (_lock->error() != QLockFile::LockFailedError) {
        // The folder cannot hold a lock (not writable, say): opening the
        // database next tells the user what is wrong with it.
        Logger::info(QStringLiteral("the data folder takes no lock file"));
        _lock.reset();
        return Outcome::first;
    }
    if (_holderIsGone() && _lock->removeStaleLockFile() && _lock->tryLock(0)) {
        _listen();
        return Outcome::first;
    }
    if (_lock->error() == QLockFile::UnknownError) {
        // The lock file could not be written (a full disk): as above.
        Logger::info(QStringLiteral("the data folder takes no lock file"));
        _lock.reset();
        return Outcome::first;
    }
    _lock.reset();
    return _askHolder(waitMs) ? Outcome::forwarded : Outcome::unreachable;
}

bool SingleInstance::_holderIsGone() const
{
    // QLockFile clears a stale lock only after it has written a lock of its
    // own for the removal, which a full disk refuses: a killed program's lock
    // would then keep every later start out, as if it still ran.
    qint64 pid = 0;
    QString host;
    QString application;
    if (!_lock->getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    if (host != QSysInfo::machineHostName())
        return false;
#ifdef Q_OS_UNIX
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#else
    return false;
#endif
}

void SingleInstance::_listen()
{
    const QString name = serverName(_folder);
    _server = new QLocalServer(this);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock: a socket left by a killed holder is ours to remove.
    QLocalServer::removeServer(name);
    if (!_server->listen(name)) {
        Logger::info(QStringLiteral("a later start cannot reach this window: %1")
                         .arg(_server->errorString()));
        return;
    }
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kRaise.size())
                        socket->abort();
                    return;
                }
                const QByteArray line = socket->readLine(kRaise.size() + 1);
                if (line == kRaise) {
                    Q_EMIT raiseRequested();
                    socket->write(kRaised);
                }
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::_askHolder(int waitMs) const
{
    // The holder may be starting and not listen yet: try again until the
    // deadline.
    const QDeadlineTimer deadline(waitMs);
    const QString name = serverName(_folder);
    do {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            socket.write(kRaise);
            QByteArray answer;
            while (!answer.endsWith('\n') && answer.size() <= kRaised.size() &&
                   socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                answer += socket.readAll();
            return answer == kRaised;
        }
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return false;
}
