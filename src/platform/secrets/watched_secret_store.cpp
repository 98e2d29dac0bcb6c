#include "platform/secrets/watched_secret_store.h"

// Counts one operation from its start to its answer, also when it throws or
// its task is dropped unawaited.
class WatchedSecretStore::Pending {
  public:
    explicit Pending(WatchedSecretStore* store) : _store(store)
    {
        ++_store->_pending;
        Q_EMIT _store->pendingChanged(_store->_pending);
    }
    ~Pending()
    {
        --_store->_pending;
        Q_EMIT _store->pendingChanged(_store->_pending);
    }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;

  private:
    WatchedSecretStore* _store;
};

WatchedSecretStore::WatchedSecretStore(std::shared_ptr<SecretStore> inner, QObject* parent)
    : QObject(parent), _inner(std::move(inner))
{
}

QCoro::Task<QString> WatchedSecretStore::read(QString name)
{
    Pending pending(this);
    auto op = _inner->read(name);
    co_return co_await std::move(op);
}

QCoro::Task<void> WatchedSecretStore::write(QString name, QString secret)
{
    Pending pending(this);
    auto op = _inner->write(name, secret);
    co_await std::move(op);
}

QCoro::Task<void> WatchedSecretStore::remove(QString name)
{
    Pending pending(this);
    auto op = _inner->remove(name);
    co_await std::move(op);
}
