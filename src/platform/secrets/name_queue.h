#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QScopeGuard>
#include <QString>

#include <coroutine>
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
        // Named first: the GCC 12 rule of DESIGN.md (Coroutines on GCC 12).
        Turn turn{this, name, ticket};
        co_await turn;
        co_return co_await op();
    }

  private:
    // Suspends until every operation issued before `ticket` on the name has
    // finished. The waiting coroutine is resumed from the event loop, never
    // from inside the operation that finished.
    struct Turn {
        NameQueue* queue;
        QString name;
        quint64 ticket;
        bool await_ready() const { return queue->_lanes.value(name).finished == ticket; }
        void await_suspend(std::coroutine_handle<> waiter)
        {
            queue->_lanes[name].waiters.insert(ticket, waiter);
        }
        void await_resume() const {}
    };

    quint64 enter(const QString& name);
    void leave(const QString& name);

    struct Lane {
        quint64 issued = 0;
        quint64 finished = 0;
        QHash<quint64, std::coroutine_handle<>> waiters;
    };
    QHash<QString, Lane> _lanes;
};
