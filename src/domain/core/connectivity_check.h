#pragma once

#include <QCoro/QCoroTask>

#include <functional>

// Answers whether the machine is online; the use cases and the HTTP hooks are
// given one, so that tests can answer it.
using ConnectivityCheck = std::function<QCoro::Task<bool>()>;
