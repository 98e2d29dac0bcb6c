#pragma once

#include "platform/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <utility>

// An event-driven state holder. `add` starts the handler of the event at
// once; handlers are not queued and may interleave at their waits, so a
// handler re-reads `state()` after every wait and the last emit wins. An
// exception that escapes a handler goes to the uncaught-error handler.
template <typename E, typename S> class Bloc : public Cubit<S> {
  public:
    using Event = E;
    using Cubit<S>::Cubit;

    void add(E event)
    {
        ++_running;
        // The driver task finishes on its own; nobody awaits it.
        (void)drive(QPointer<Bloc>(this), onEvent(std::move(event)));
    }

    // How many handlers have started and not finished: whoever closes what
    // the handlers write to (the database at exit, a test's fixture) waits
    // for this to reach 0.
    int runningHandlers() const { return _running; }

  protected:
    virtual QCoro::Task<void> onEvent(E event) = 0;

    // Work of the holder beside its events (a save it holds back) counts as
    // a running handler until it ends.
    void track(QCoro::Task<void> task)
    {
        ++_running;
        (void)drive(QPointer<Bloc>(this), std::move(task));
    }

  private:
    static QCoro::Task<void> drive(QPointer<Bloc> self, QCoro::Task<void> task)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            StateHolder::reportUncaught(std::current_exception());
        }
        if (self)
            --self->_running;
    }

    int _running = 0;
};
