#pragma once

#include "platform/secrets/name_queue.h"
#include "platform/secrets/secret_store.h"

namespace QKeychain {
class Job;
}

// The operating system's credential store through QtKeychain (the Secret
// Service on Linux). QtKeychain's plain-text fallback stays off, so a machine
// without a credential store gets a SecretStoreError of kind Unavailable
// instead of a secret written in the clear.
class KeychainSecretStore : public SecretStore {
  public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Penmoor"));

    QCoro::Task<QString> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;
    // Whether the system really has a store is known only after the first
    // operation; one that fails throws instead.
    bool isPersistent() const override { return true; }

  private:
    QCoro::Task<QString> readNow(QString name);
    QCoro::Task<void> writeNow(QString name, QString secret);
    QCoro::Task<void> removeNow(QString name);

    QString _service;
    NameQueue _queue;
};
