#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QScopeGuard>
#include <QString>

#include <functional>

// Runs operations on the same name one at a time, in the order they were
// issued. The backends' jobs finish asynchronously and in no promised order,
// so without this a read could overtake the write before it.
class NameQueue : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    // Coroutines here start eagerly, so the place in the queue is taken when
    // run() is called, before anything is awaited.
    template <typename T> QCoro::Task<T> run(QString name, std::function<QCoro::Task<T>()> op)
    {
        const quint64 ticket = enter(name);
        const auto leaveAfter = qScopeGuard([this, &name] { leave(name); });
        co_await waitTurn(name, ticket);
        co_return co_await op();
    }

  signals:
    void advanced();

  private:
    quint64 enter(const QString& name);
    QCoro::Task<void> waitTurn(QString name, quint64 ticket);
    void leave(const QString& name);

    struct Lane {
        quint64 issued = 0;
        quint64 finished = 0;
    };
    QHash<QString, Lane> _lanes;
};
