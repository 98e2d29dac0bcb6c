/*
 * Leads errors that escape events and state holders into one log call; errors of state holders
 * arrive here only after install has run.
 */
#include "app/app/app_guard.h"

#include "core/utils/logger.h"
#include "platform/state/state_holder.h"

void AppGuard::report(std::exception_ptr error)
{
    Logger::error(QStringLiteral("zone error"), error);
}

void AppGuard::install()
{
    StateHolder::setUncaughtErrorHandler(&AppGuard::report);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        AppGuard::report(std::current_exception());
        // Tells Qt that the event was not handled, and the event loop goes on.
        return false;
    }
}
