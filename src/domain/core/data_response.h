#pragma once

#include "domain/core/failure.h"

#include <QList>

#include <optional>
#include <variant>

// The data type of results that carry no value (sign-in steps, the first sync).
using NoData = std::monostate;

// The result of every repository and use-case operation. Nothing ties the three
// fields together: test `success` first, and do not expect a failure whenever
// it is false.
template <typename T> struct DataResponse {
    bool success = false;
    std::optional<Failure> failure;
    std::optional<T> data;
};

// One page of a paged query: the items in the query's order and the number of
// all matches before offset and limit.
template <typename T> struct DataListResult {
    QList<T> items;
    int total = 0;
};
