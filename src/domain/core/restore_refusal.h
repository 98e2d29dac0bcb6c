#pragma once

#include "domain/core/failure.h"

#include <optional>

// Why a page could not be taken out of the recycle bin. A refused restore's
// failure carries it as its error code, so that the writer is told why
// rather than asked to try again.
enum class RestoreRefusal : qint64 {
    // The page is stored no more: removed for good, here or with its story
    // from another machine, since the bin was listed.
    pageGone = 1,
    // The page's story is stored no more, so there is nowhere to put it.
    storyGone = 2,
};

inline Failure restoreRefused(RestoreRefusal why)
{
    return Failure{.message = QString(),
                   .errorCode = static_cast<qint64>(why),
                   .errorType = ErrorType::common};
}

inline std::optional<RestoreRefusal> restoreRefusalOf(const std::optional<Failure>& failure)
{
    if (!failure)
        return std::nullopt;
    switch (failure->errorCode) {
    case static_cast<qint64>(RestoreRefusal::pageGone):
        return RestoreRefusal::pageGone;
    case static_cast<qint64>(RestoreRefusal::storyGone):
        return RestoreRefusal::storyGone;
    default:
        return std::nullopt;
    }
}
