#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/page_version_model.h"

template <> struct CollectionSchema<PageVersionModel> {
    static constexpr const char* table = "PageVersion";
    static const std::span<const Field<PageVersionModel>> fields;
    static constexpr const char* indexes[] = {
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "PageVersion_id" ON "PageVersion" ("id"))",
        R"(CREATE INDEX IF NOT EXISTS "PageVersion_pageId" ON "PageVersion" ("pageId", "created"))",
    };
};

extern template class Collection<PageVersionModel>;

class PageVersionCollection : public Collection<PageVersionModel> {
  public:
    using Collection::Collection;

    // A page's versions, newest first.
    QList<PageVersionModel> ofPage(const QString& pageId) const;
    std::optional<PageVersionModel> newestOfPage(const QString& pageId) const;
    // Ids of a page's versions, oldest first.
    QStringList idsOfPageOldestFirst(const QString& pageId) const;
};
