#pragma once

#include "domain/core/enums.h"

#include <QString>

#include <exception>
#include <optional>

// What went wrong in an operation that answers with a result.
struct Failure {
    QString message;
    int errorCode = 0;
    std::exception_ptr error;          // the caught exception, if any
    std::optional<QString> stackTrace; // where it was caught, if known
    ErrorType errorType = ErrorType::common;
};
