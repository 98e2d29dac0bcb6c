#pragma once

#include "platform/state/state_holder.h"

#include <QPointer>

#include <memory>
#include <utility>

// A method-driven state holder. `emitState` publishes a new state unless it
// equals the current one; `onChange` runs before the views hear of it.
template <typename S> class Cubit : public StateHolder {
  public:
    using State = S;

    explicit Cubit(S initial, QObject* parent = nullptr)
        : StateHolder(parent), _state(std::move(initial))
    {
    }

    const S& state() const { return _state; }

    // A listener sees only changes, each as (previous, next), from the
    // moment it connects. It keeps its own last seen state, so a listener
    // that publishes from inside its call cannot confuse the others.
    template <typename F> QMetaObject::Connection listen(QObject* context, F&& onChange)
    {
        auto seen = std::make_shared<S>(_state);
        return QObject::connect(this, &StateHolder::changed, context,
                                [this, seen, fn = std::forward<F>(onChange)]() {
                                    if (_state == *seen)
                                        return;
                                    S previous = std::exchange(*seen, _state);
                                    fn(previous, *seen);
                                });
    }

    // A watcher sees the current state at once, then every change.
    template <typename F> QMetaObject::Connection watch(QObject* context, F&& onState)
    {
        onState(_state);
        return listen(context,
                      [fn = std::forward<F>(onState)](const S&, const S& next) { fn(next); });
    }

  protected:
    void emitState(S next)
    {
        if (next == _state)
            return;
        S previous = std::exchange(_state, std::move(next));
        onChange(previous, _state);
        Q_EMIT changed();
    }

    virtual void onChange(const S& previous, const S& next)
    {
        Q_UNUSED(previous);
        Q_UNUSED(next);
    }

  private:
    S _state;
};
