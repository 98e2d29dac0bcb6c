#pragma once

#include "platform/secrets/secret_store.h"

#include <QCoroSignal>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

// A stand-in for a credential store. While it holds its gates, an operation
// finishes only when the test opens its gate, newest first: the worst order
// that a backend which promises none may choose. failWith makes every
// operation that gets through fail as a real backend would.
class GatedStore : public QObject, public SecretStore {
    Q_OBJECT

  public:
    QHash<QString, QString> values;
    std::optional<SecretStoreError::Kind> failWith;
    bool holdGates = false;
    int calls = 0;

    QCoro::Task<QString> read(QString name) override
    {
        co_await pass(name);
        co_return values.value(name);
    }

    QCoro::Task<void> write(QString name, QString secret) override
    {
        co_await pass(name);
        if (secret.isEmpty())
            values.remove(name);
        else
            values.insert(name, secret);
    }

    QCoro::Task<void> remove(QString name) override
    {
        co_await pass(name);
        values.remove(name);
    }

    bool isPersistent() const override { return true; }

    bool openNewestGate()
    {
        if (_waiting.isEmpty())
            return false;
        _opened.insert(_waiting.takeLast());
        emit gateOpened();
        return true;
    }

  signals:
    void gateOpened();

  private:
    QCoro::Task<void> pass(QString name)
    {
        ++calls;
        if (holdGates) {
            const int gate = _nextGate++;
            _waiting.append(gate);
            while (!_opened.contains(gate))
                co_await qCoro(this, &GatedStore::gateOpened);
        }
        if (failWith)
            throw SecretStoreError(*failWith, QStringLiteral("stand-in refuses \"%1\"").arg(name));
    }

    int _nextGate = 0;
    QList<int> _waiting;
    QSet<int> _opened;
};
