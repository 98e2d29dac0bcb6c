#pragma once

#include "domain/core/enums.h"

#include <QString>

#include <exception>
#include <optional>

// What went wrong in an operation that answers with a result.
struct Failure {
    QString message;
    qint64 errorCode = 0;              // as wide as the server may send
    std::exception_ptr error;          // the caught exception, if any
    std::optional<QString> stackTrace; // where it was caught, if known
    ErrorType errorType = ErrorType::common;
};
