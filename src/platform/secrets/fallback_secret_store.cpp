/*
 * Sends each operation to the primary store until that reports itself unavailable, and from then
 * on to a store in memory. The public methods wrap their call as a function of the store, so that
 * runNow() can apply the same call to either one.
 */
#include "platform/secrets/fallback_secret_store.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSecrets, "penmoor.secrets")

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> primary, QObject* parent)
    : QObject(parent), _primary(std::move(primary))
{
}

QCoro::Task<QString> FallbackSecretStore::read(QString name)
{
    return run<QString>(name, [name](SecretStore& store) { return store.read(name); });
}

QCoro::Task<void> FallbackSecretStore::write(QString name, QString secret)
{
    return run<void>(name,
                     [name, secret](SecretStore& store) { return store.write(name, secret); });
}

QCoro::Task<void> FallbackSecretStore::remove(QString name)
{
    return run<void>(name, [name](SecretStore& store) { return store.remove(name); });
}

bool FallbackSecretStore::isPersistent() const
{
    return !_inMemory && _primary->isPersistent();
}

template <typename T>
QCoro::Task<T> FallbackSecretStore::run(QString name,
                                        std::function<QCoro::Task<T>(SecretStore&)> op)
{
    return _queue.run<T>(name, [this, op] { return runNow<T>(op); });
}

template <typename T>
QCoro::Task<T> FallbackSecretStore::runNow(std::function<QCoro::Task<T>(SecretStore&)> op)
{
    if (!_inMemory) {
        try {
            co_return co_await op(*_primary);
        } catch (const SecretStoreError& error) {
            if (error.kind() != SecretStoreError::Kind::Unavailable)
                throw;
            // Only the switch happens in the handler, since co_await is not allowed there; the
            // operation is then repeated below on the memory store, so a write that met the
            // failure is not lost.
            fallBack(error);
        }
    }
    co_return co_await op(_memory);
}

void FallbackSecretStore::fallBack(const SecretStoreError& error)
{
    // If a second operation was already awaiting the primary when it failed, the warning and the
    // signal still come once.
    if (_inMemory)
        return;
    _inMemory = true;
    qCWarning(lcSecrets).noquote()
        << error.message() << "- secrets are kept in memory until the program ends";
    emit persistenceLost();
}
