#pragma once

#include "domain/usecases/writing/get_writing_item_usecase.h"

#include <optional>

// The stored notebook, story or page with `id`; none when the lookup failed
// or found nothing.
template <typename T>
QCoro::Task<std::optional<T>> findWritingItem(GetWritingItemUseCase& get, WritingItemType type,
                                              QString id)
{
    const WritingItemParams params{.type = type, .id = id};
    const DataResponse<WritingItem> found = co_await get.call(params);
    if (!found.success || !found.data)
        co_return std::nullopt;
    if (const T* item = std::get_if<T>(&*found.data))
        co_return *item;
    co_return std::nullopt;
}
