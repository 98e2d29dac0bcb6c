/*
 * Each operation is one step on a single hash: an unknown name reads as an empty text, and storing
 * one erases the entry.
 */
#include "platform/secrets/memory_secret_store.h"

QCoro::Task<QString> MemorySecretStore::read(QString name)
{
    co_return _secrets.value(name);
}

QCoro::Task<void> MemorySecretStore::write(QString name, QString secret)
{
    if (secret.isEmpty())
        _secrets.remove(name);
    else
        _secrets.insert(name, secret);
    co_return;
}

QCoro::Task<void> MemorySecretStore::remove(QString name)
{
    _secrets.remove(name);
    co_return;
}
