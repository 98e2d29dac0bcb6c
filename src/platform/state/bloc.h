#pragma once

#include "platform/state/cubit.h"

#include <QCoro/QCoroTask>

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
        // The driver task finishes on its own; nobody awaits it.
        (void)drive(onEvent(std::move(event)));
    }

  protected:
    virtual QCoro::Task<void> onEvent(E event) = 0;

  private:
    static QCoro::Task<void> drive(QCoro::Task<void> task)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            StateHolder::reportUncaught(std::current_exception());
        }
    }
};
