#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/page_version_model.h"

template <> struct CollectionSchema<PageVersionModel> {
    static constexpr const char* table = "PageVersion";
    static const std::span<const Field<PageVersionModel>> fields;
    static constexpr const char* indexes[] = {
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "PageVersion_id" ON "PageVersion" ("id"))",
        R"(CREATE INDEX IF NOT EXISTS "PageVersion_pageId" ON "PageVersion" ("pageId", "created"))",
        // Few versions are ever untold: their search reads no other row.
        R"(CREATE INDEX IF NOT EXISTS "PageVersion_untold" ON "PageVersion" ("created")
           WHERE "untoldReplacement" = 1)",
    };
};

extern template class Collection<PageVersionModel>;

class PageVersionCollection : public Collection<PageVersionModel> {
  public:
    using Collection::Collection;

    // A page's versions, newest first.
    QList<PageVersionModel> ofPage(const QString& pageId) const;
    std::optional<PageVersionModel> newestOfPage(const QString& pageId) const;
    // When the newest version of a page was made, without reading its text;
    // none when the page has no version or that version no date.
    std::optional<DateTime> newestCreatedOfPage(const QString& pageId) const;
    // Ids of a page's versions, oldest first.
    QStringList idsOfPageOldestFirst(const QString& pageId) const;
    // The number of a page's versions, and the removal of its oldest: both
    // served by the index, without reading a version's texts.
    qint64 countOfPage(const QString& pageId) const;
    bool deleteOldestOfPage(const QString& pageId);
    // The versions kept for what a pull replaced that the writer has not
    // been told of, oldest first, with their ids, pages and titles only.
    QList<PageVersionModel> untoldReplacements() const;
    // The writer has been told of these versions; within the caller's write
    // transaction.
    void markTold(const QStringList& ids);
};
