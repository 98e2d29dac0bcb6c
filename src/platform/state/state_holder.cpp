/*
 * Hands stray exceptions to one handler shared by the whole program, or prints a warning while
 * none is set.
 */
#include "platform/state/state_holder.h"

#include <QDebug>

#include <stdexcept>

namespace {
StateHolder::ErrorHandler& errorHandler()
{
    // Built on first use, so other static initialisers may call in.
    static StateHolder::ErrorHandler handler;
    return handler;
}
} // namespace

void StateHolder::setUncaughtErrorHandler(ErrorHandler handler)
{
    errorHandler() = std::move(handler);
}

void StateHolder::reportUncaught(std::exception_ptr error)
{
    if (errorHandler()) {
        errorHandler()(error);
        return;
    }
    try {
        // An exception_ptr must be rethrown to read its message; it must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("uncaught error in a state holder: %s", e.what());
    } catch (...) {
        qWarning("uncaught error in a state holder");
    }
}
