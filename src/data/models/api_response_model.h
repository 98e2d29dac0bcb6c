#pragma once

#include "data/models/http_reply.h"
#include "domain/core/data_response.h"
#include "domain/core/errors.h"

// A reply of the web API as a result: success, message and error code come
// from the envelope ("success", "action", "message", "errorCode"), the data
// from the client.
template <typename T> struct ApiResponseModel : DataResponse<T> {
    QString message;

    // A TypeError when the body is not an object or a member has the wrong kind.
    static ApiResponseModel fromHttpResponse(const HttpReply<T>& reply)
    {
        const Json& body = reply.response.body;
        json::requireObject(body, "the reply body");
        ApiResponseModel model;
        model.success = json::boolean(body, "success", false);
        json::string(body, "action"); // checked for its kind, not kept
        model.message = json::string(body, "message");
        const auto errorCode = json::integer(body, "errorCode", 0);
        model.data = reply.data;
        if (!model.success)
            model.failure = Failure{
                .message = model.message, .errorCode = errorCode, .errorType = ErrorType::common};
        return model;
    }
};
