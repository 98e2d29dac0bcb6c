#pragma once

#include "domain/core/data_response.h"
#include "domain/core/errors.h"
#include "domain/core/params.h"
#include "domain/entities/writing_item.h"

#include <utility>

// What the use cases that serve any writing item share: the item of the
// params as the chosen repository's class, and a repository's result as a
// result of any writing item.
namespace writingitem {

// A TypeError when the params hold no item or one of another class: nothing
// may be stored in the wrong collection.
template <typename T> T itemAs(const WritingItemParams& params)
{
    if (!params.item)
        throw TypeError(QStringLiteral("the params hold no writing item"));
    if (const T* item = std::get_if<T>(&*params.item))
        return *item;
    throw TypeError(QStringLiteral("the writing item is not of the type that the params name"));
}

template <typename T> DataResponse<WritingItem> toItemResponse(DataResponse<T> response)
{
    DataResponse<WritingItem> out{.success = response.success,
                                  .failure = std::move(response.failure)};
    if (response.data)
        out.data = WritingItem(std::move(*response.data));
    return out;
}

} // namespace writingitem
