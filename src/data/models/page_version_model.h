#pragma once

#include "domain/entities/page_version.h"

#include <optional>

// Stored form of a page version; versions have no JSON form.
struct PageVersionModel {
    std::optional<qint64> localKey;
    QString id;
    QString pageId;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    QString title;
    QString content;
    // Kept for text or a title that the account's replaced before this
    // machine had sent it, and the writer not told of it yet.
    bool untoldReplacement = false;
    // Kept for such text or title, told or not: the only copy of words the
    // account never had, which no later version may push out.
    bool replacedUnsent = false;

    PageVersion toEntity() const
    {
        return PageVersion{.id = id,
                           .created = created,
                           .updated = updated,
                           .pageId = pageId,
                           .title = title,
                           .content = content};
    }
};
