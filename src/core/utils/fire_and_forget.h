#pragma once

#include "core/utils/logger.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <utility>

// Header only, so that the core library itself links Qt Core alone: whoever
// runs a task links QCoro already.
//
// Runs a task "without waiting". A QCoro task that nobody awaits keeps
// running, but its exception vanishes; this awaits it on the caller's behalf
// and hands a failure to Logger::error (log line and crash report) with
// `message` as the log line.
namespace detail {

template <typename T> QCoro::Task<void> awaitAndLog(QCoro::Task<T> task, QString message)
{
    try {
        co_await std::move(task);
    } catch (...) {
        Logger::error(message, std::current_exception());
    }
}

} // namespace detail

template <typename T>
void fireAndForget(QCoro::Task<T> task, const QString& message = QStringLiteral("task error"))
{
    // The driver's own task is dropped on purpose: it finishes on its own.
    (void)detail::awaitAndLog(std::move(task), message);
}
