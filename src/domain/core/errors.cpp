#include "domain/core/errors.h"

PenmoorError::PenmoorError(const QString& message) : std::runtime_error(message.toStdString()) {}
