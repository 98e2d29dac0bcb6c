/*
 * Keeps error texts as UTF-8, and rethrows a stored exception to learn its type, since an
 * exception_ptr cannot be inspected directly.
 */
#include "domain/core/errors.h"

PenmoorError::PenmoorError(const QString& message) : std::runtime_error(message.toStdString()) {}

bool isUnanswered(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TransportError& transport) {
        return !transport.answered();
    } catch (...) {
    }
    return false;
}
