#include "platform/secrets/watched_secret_store.h"

#include <QPointer>

// Counts one operation from its start to its answer, also when it throws or
// its task is dropped unawaited. The answer may come after the store has
// gone (the keyring answers whenever its prompt is dealt with): then there is
// nobody left to tell.
class WatchedSecretStore::Pending {
  public:
    explicit Pending(WatchedSecretStore* store) : _store(store)
    {
        ++_store->_pending;
        Q_EMIT _store->pendingChanged(_store->_pending);
    }
    ~Pending()
    {
        if (!_store)
            return;
        --_store->_pending;
        Q_EMIT _store->pendingChanged(_store->_pending);
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

  private:
    QPointer<WatchedSecretStore> _store;
};

WatchedSecretStore::WatchedSecretStore(std::shared_ptr<SecretStore> inner, QObject* parent)
    : QObject(parent), _inner(std::move(inner))
{
}

QCoro::Task<QString> WatchedSecretStore::read(QString name)
{
    Pending pending(this);
    // The inner store outlives this one while its answer is awaited.
    const std::shared_ptr<SecretStore> inner = _inner;
    auto op = inner->read(name);
    co_return co_await std::move(op);
}

QCoro::Task<void> WatchedSecretStore::write(QString name, QString secret)
{
    Pending pending(this);
    // The inner store outlives this one while its answer is awaited.
    const std::shared_ptr<SecretStore> inner = _inner;
    auto op = inner->write(name, secret);
    co_await std::move(op);
}

QCoro::Task<void> WatchedSecretStore::remove(QString name)
{
    Pending pending(this);
    // The inner store outlives this one while its answer is awaited.
    const std::shared_ptr<SecretStore> inner = _inner;
    auto op = inner->remove(name);
    co_await std::move(op);
}
