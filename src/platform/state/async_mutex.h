#pragma once

#include <coroutine>
#include <deque>
#include <memory>

// A first-come, first-served lock for coroutines on one event loop: a
// read-modify-write that waits in the middle keeps others out until it is
// done. The lock is shared, so a guard may outlive the object that made it.
class AsyncMutex : public std::enable_shared_from_this<AsyncMutex> {
  public:
    class Guard {
      public:
        Guard() = default;
        explicit Guard(std::shared_ptr<AsyncMutex> mutex) : _mutex(std::move(mutex)) {}
        Guard(Guard&&) = default;
        Guard& operator=(Guard&& other)
        {
            release();
            _mutex = std::move(other._mutex);
            return *this;
        }
        ~Guard() { release(); }
        void release()
        {
            if (auto mutex = std::move(_mutex))
                mutex->unlock();
        }

      private:
        std::shared_ptr<AsyncMutex> _mutex;
    };

    struct Awaiter {
        std::shared_ptr<AsyncMutex> mutex;
        bool await_ready()
        {
            if (mutex->_locked)
                return false;
            mutex->_locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) { mutex->_waiters.push_back(waiter); }
        Guard await_resume() { return Guard(mutex); }
    };

    static std::shared_ptr<AsyncMutex> create()
    {
        return std::shared_ptr<AsyncMutex>(new AsyncMutex);
    }

    Awaiter lock() { return Awaiter{shared_from_this()}; }
    bool isLocked() const { return _locked; }

  private:
    AsyncMutex() = default;

    // The lock passes straight to the first waiter, which runs now.
    void unlock()
    {
        if (_waiters.empty()) {
            _locked = false;
            return;
        }
        const std::coroutine_handle<> next = _waiters.front();
        _waiters.pop_front();
        next.resume();
    }

    bool _locked = false;
    std::deque<std::coroutine_handle<>> _waiters;
};
