#include "platform/secrets/keychain_secret_store.h"

#include <QCoroDBus>
#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename J> using JobPtr = std::unique_ptr<J, DeleteLater>;

template <typename J> JobPtr<J> makeJob(const QString& service, const QString& name)
{
    JobPtr<J> job(new J(service));
    // The job is read after it has finished, so it must not delete itself.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(name);
    return job;
}

QCoro::Task<void> finish(QKeychain::Job* job)
{
    // Guards against a backend that finishes inside start(), before the
    // signal is awaited.
    bool finished = false;
    const auto noted =
        QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished) {
        auto done = qCoro(job, &QKeychain::Job::finished);
        co_await std::move(done);
    }
    QObject::disconnect(noted);
}

// QtKeychain tells a missing credential store from a refusing one only on
// some platforms. On Linux both come as OtherError, with a reason that GLib
// words and translates; so the session bus itself is asked whether anyone
// serves a credential store. Asked only after a failure, it costs nothing on
// the path that works.
QCoro::Task<bool> credentialStoreIsReachable()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    for (const char* service :
         {"org.freedesktop.secrets", "org.kde.kwalletd5", "org.kde.kwalletd6"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
        call << QString::fromLatin1(service);
        const QDBusPendingCall pending = bus.asyncCall(call);
        const QDBusReply<bool> owned = co_await pending;
        if (owned.isValid() && owned.value())
            co_return true;
    }
    co_return false;
}

// A missing entry is no failure: a read gives nothing, a removal has nothing
// to do.
QCoro::Task<void> throwIfFailed(const QKeychain::Job& job, const char* what, const QString& name)
{
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
        co_return;
    bool unavailable = false;
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        unavailable = true;
        break;
    case QKeychain::OtherError:
        unavailable = !co_await credentialStoreIsReachable();
        break;
    default:
        break;
    }
    throw SecretStoreError(unavailable ? SecretStoreError::Kind::Unavailable
                                       : SecretStoreError::Kind::Failed,
                           QStringLiteral("credential store: could not %1 \"%2\": %3")
                               .arg(QLatin1String(what), name, job.errorString()));
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : _service(std::move(service)) {}

QCoro::Task<QString> KeychainSecretStore::read(QString name)
{
    return _queue.run<QString>(name, [this, name] { return readNow(name); });
}

QCoro::Task<void> KeychainSecretStore::write(QString name, QString secret)
{
    return _queue.run<void>(name, [this, name, secret] {
        return secret.isEmpty() ? removeNow(name) : writeNow(name, secret);
    });
}

QCoro::Task<void> KeychainSecretStore::remove(QString name)
{
    return _queue.run<void>(name, [this, name] { return removeNow(name); });
}

QCoro::Task<QString> KeychainSecretStore::readNow(QString name)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(_service, name);
    co_await finish(job.get());
    co_await throwIfFailed(*job, "read", name);
    co_return job->error() == QKeychain::NoError ? job->textData() : QString();
}

QCoro::Task<void> KeychainSecretStore::writeNow(QString name, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(_service, name);
    job->setTextData(secret);
    co_await finish(job.get());
    co_await throwIfFailed(*job, "write", name);
}

QCoro::Task<void> KeychainSecretStore::removeNow(QString name)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(_service, name);
    co_await finish(job.get());
    co_await throwIfFailed(*job, "delete", name);
}
