#pragma once

#include "domain/core/data_response.h"

#include <QCoro/QCoroTask>

// The input of a use case that takes nothing.
struct NoParams {};

// The contract of every use case: one asynchronous call that yields a result.
template <typename T, typename P> class UseCase {
  public:
    virtual ~UseCase() = default;
    virtual QCoro::Task<DataResponse<T>> call(P params) = 0;
};
