#pragma once

#include "platform/secrets/memory_secret_store.h"
#include "platform/secrets/name_queue.h"
#include "platform/secrets/secret_store.h"

#include <QObject>

#include <memory>

// The store that start-up builds: the system's credential store while there
// is one, and memory for the rest of the run from the first operation that
// finds none. Secrets are then forgotten when the program ends, but never
// written in the clear; persistenceLost() lets the interface tell the user.
class FallbackSecretStore : public QObject, public SecretStore {
    Q_OBJECT

  public:
    explicit FallbackSecretStore(std::unique_ptr<SecretStore> primary, QObject* parent = nullptr);

    QCoro::Task<QString> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;
    bool isPersistent() const override;

  signals:
    // Emitted once, when the store starts keeping secrets in memory.
    void persistenceLost();

  private:
    template <typename T>
    QCoro::Task<T> run(QString name, std::function<QCoro::Task<T>(SecretStore&)> op);
    template <typename T> QCoro::Task<T> runNow(std::function<QCoro::Task<T>(SecretStore&)> op);
    void fallBack(const SecretStoreError& error);

    std::unique_ptr<SecretStore> _primary;
    MemorySecretStore _memory;
    bool _inMemory = false;
    // Held here as well as in the primary: the switch to memory must not let a
    // later operation on the name overtake an earlier one that is retried.
    NameQueue _queue;
};
