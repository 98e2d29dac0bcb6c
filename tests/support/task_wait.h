#pragma once

// Runs the event loop until a coroutine task finishes, so that tests can
// drive asynchronous code. Unlike QCoro::waitFor it returns when the task
// throws (the exception is rethrown here) and gives up after a time-out
// instead of hanging the test.

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace testsupport {

class TaskTimeout : public std::runtime_error {
  public:
    TaskTimeout() : std::runtime_error("the task did not finish in time") {}
};

namespace detail {

struct WaitState {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, WaitState* state, std::optional<T>* out)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            out->emplace(co_await std::move(task));
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

inline QCoro::Task<void> driveVoid(QCoro::Task<void> task, WaitState* state)
{
    try {
        co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

inline void runUntilDone(WaitState& state, int timeoutMs)
{
    if (!state.done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state.loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        state.loop.exec();
    }
    if (!state.done)
        throw TaskTimeout();
    if (state.error)
        std::rethrow_exception(state.error);
}

} // namespace detail

template <typename T> T waitFor(QCoro::Task<T> task, int timeoutMs = 15000)
{
    detail::WaitState state;
    std::optional<T> out;
    auto driver = detail::drive<T>(std::move(task), &state, &out);
    detail::runUntilDone(state, timeoutMs);
    return std::move(*out);
}

inline void waitFor(QCoro::Task<void> task, int timeoutMs = 15000)
{
    detail::WaitState state;
    auto driver = detail::driveVoid(std::move(task), &state);
    detail::runUntilDone(state, timeoutMs);
}

} // namespace testsupport
