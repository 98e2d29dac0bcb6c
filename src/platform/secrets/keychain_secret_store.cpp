#include "platform/secrets/keychain_secret_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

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
    if (!finished)
        co_await qCoro(job, &QKeychain::Job::finished);
    QObject::disconnect(noted);
}

// QtKeychain reports a missing Secret Service or session bus as OtherError
// with the D-Bus reason, and only some platforms as NoBackendAvailable.
bool isUnavailable(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return true;
    case QKeychain::OtherError:
        return job.errorString().contains(QLatin1String("org.freedesktop.DBus.Error"),
                                          Qt::CaseInsensitive) ||
               job.errorString().contains(QLatin1String("D-Bus"), Qt::CaseInsensitive) ||
               job.errorString().contains(QLatin1String("DBus"), Qt::CaseInsensitive);
    default:
        return false;
    }
}

[[noreturn]] void fail(const QKeychain::Job& job, const char* what, const QString& name)
{
    const auto kind =
        isUnavailable(job) ? SecretStoreError::Kind::Unavailable : SecretStoreError::Kind::Failed;
    throw SecretStoreError(kind, QStringLiteral("credential store: could not %1 \"%2\": %3")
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
    if (job->error() == QKeychain::EntryNotFound)
        co_return QString();
    if (job->error() != QKeychain::NoError)
        fail(*job, "read", name);
    co_return job->textData();
}

QCoro::Task<void> KeychainSecretStore::writeNow(QString name, QString secret)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(_service, name);
    job->setTextData(secret);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError)
        fail(*job, "write", name);
}

QCoro::Task<void> KeychainSecretStore::removeNow(QString name)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(_service, name);
    co_await finish(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(*job, "delete", name);
}
