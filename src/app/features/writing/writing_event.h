#pragma once

#include "domain/core/enums.h"
#include "domain/entities/page.h"

#include <QString>

#include <optional>
#include <variant>

// Open a page from the store.
struct PageFetched {
    QString pageId;
};

// Download a page's content from the account; `refetch` opens it again
// from the store afterwards.
struct PageOnDemandFetched {
    QString pageId;
    bool refetch = false;
};

// Save an edit of the page `pageId`.
struct PageUpdated {
    QString title;
    QString content;
    QString pageId;
    bool refetch = false;
    // Least time between two versions; none takes the repository's default.
    std::optional<int> snapshotInterval;
};

// Show a page already read, with its story and notebook.
struct PageLoaded {
    Page page;
};

// Open the current page again (the editor's preferences changed).
struct PageRefreshed {};

// The page tree deleted a page or a story.
struct WritingItemDeleted {
    QString id;
    WritingItemType type = WritingItemType::page;
};

// The page tree switched or deleted the notebook.
struct WritingItemEmpty {};

using WritingEvent = std::variant<PageFetched, PageOnDemandFetched, PageUpdated, PageLoaded,
                                  PageRefreshed, WritingItemDeleted, WritingItemEmpty>;
