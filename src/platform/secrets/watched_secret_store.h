#pragma once

#include "platform/secrets/secret_store.h"

#include <QObject>

#include <memory>

// A credential store that tells how many of its operations still wait for an
// answer. A system keyring may open its own prompt somewhere on the screen
// (unlock, or choose a password for a new keyring) and answer only when the
// user has dealt with it; whoever waits on the store can then say so instead
// of turning a spinner without a word.
class WatchedSecretStore : public QObject, public SecretStore {
    Q_OBJECT

  public:
    explicit WatchedSecretStore(std::shared_ptr<SecretStore> inner, QObject* parent = nullptr);

    QCoro::Task<QString> read(QString name) override;
    QCoro::Task<void> write(QString name, QString secret) override;
    QCoro::Task<void> remove(QString name) override;
    bool isPersistent() const override { return _inner->isPersistent(); }

    // Operations issued and not answered yet.
    int pending() const { return _pending; }

  signals:
    void pendingChanged(int pending);

  private:
    class Pending;

    std::shared_ptr<SecretStore> _inner;
    int _pending = 0;
};
