#pragma once

#include <coroutine>
#include <utility>
#include <vector>

namespace testsupport {

// Holds coroutines until the test opens it; open when `closed` is false.
class Gate {
  public:
    bool closed = false;

    auto pass()
    {
        struct Awaiter {
            Gate* gate;
            bool await_ready() const noexcept { return !gate->closed; }
            void await_suspend(std::coroutine_handle<> h) { gate->_waiting.push_back(h); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }
    void open()
    {
        closed = false;
        auto waiting = std::exchange(_waiting, {});
        for (auto h : waiting)
            h.resume();
    }
    size_t waiting() const { return _waiting.size(); }

  private:
    std::vector<std::coroutine_handle<>> _waiting;
};

} // namespace testsupport
