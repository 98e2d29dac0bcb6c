#include "domain/usecases/sync/sync_steps.h"

#include <QCoro/QCoroTimer>

#include <chrono>

namespace syncsteps {

Wait timerWait()
{
    return [](int milliseconds) -> QCoro::Task<void> {
        const std::chrono::milliseconds duration(milliseconds);
        co_await QCoro::sleepFor(duration);
    };
}

QCoro::Task<void> beforeStep(std::function<QCoro::Task<void>()> hook)
{
    if (hook)
        co_await hook();
}

Failure stepFailure(std::exception_ptr error)
{
    return Failure{.message = QString(),
                   .errorCode = 0,
                   .error = std::move(error),
                   .errorType = ErrorType::common};
}

} // namespace syncsteps
