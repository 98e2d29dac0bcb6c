#pragma once

#include "data/models/json_reader.h"

#include <QByteArray>

#include <optional>

// A raw reply of the web API: its status and its decoded body (the body as a
// JSON text value when it is not JSON).
struct HttpResponse {
    int statusCode = 0;
    Json body;
};

// What the user and page clients return: the value the client built from the
// reply, and the raw reply whose body holds the envelope.
template <typename T> struct HttpReply {
    std::optional<T> data;
    HttpResponse response;
};
