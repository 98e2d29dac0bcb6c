#pragma once

#include "platform/secrets/secret_store.h"

#include <QHash>

// Keeps secrets in this process only: for tests, and for a run where the
// system has no credential store. Every operation completes at once, so the
// order of operations holds by itself.
class MemorySecretStore : public SecretStore {
  public:
    QCoro::Task<QString> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;
    bool isPersistent() const override { return false; }

  private:
    QHash<QString, QString> _secrets;
};
