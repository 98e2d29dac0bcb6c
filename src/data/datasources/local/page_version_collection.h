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
        // The versions the limit passes over, found without reading a row: a
        // column after a version's text lies past all of it.
        R"(CREATE INDEX IF NOT EXISTS "PageVersion_replacedUnsent" ON "PageVersion" ("pageId")
           WHERE "replacedUnsent" = 1)",
    };
};

extern template class Collection<PageVersionModel>;

class PageVersionCollection : public Collection<PageVersionModel> {
  public:
    using Collection::Collection;

    // Versions go by the order this store kept them in, which is the order
    // they were made: their `created` is the wall clock's, which a clock set
    // back dates earlier than versions made before it.

    // A page's versions, newest first.
    QList<PageVersionModel> ofPage(const QString& pageId) const;
    std::optional<PageVersionModel> newestOfPage(const QString& pageId) const;
    // When the newest version of a page was made, without reading its text;
    // none when the page has no version or that version no date.
    std::optional<DateTime> newestCreatedOfPage(const QString& pageId) const;
    // Ids of a page's versions, oldest first.
    QStringList idsOfPageOldestFirst(const QString& pageId) const;
    // The number of a page's versions, and the removal of its `count`
    // oldest, passing over those that keep replaced unsent text: both
    // served by the index, without reading a version's texts. Answers how
    // many went.
    qint64 countOfPage(const QString& pageId) const;
    qint64 dropOldestOfPage(const QString& pageId, qint64 count);
    // The versions kept for what a pull replaced that the writer has not
    // been told of, oldest first, with their ids, pages and titles only.
    QList<PageVersionModel> untoldReplacements() const;
    // The writer has been told of these versions; within the caller's write
    // transaction.
    void markTold(const QStringList& ids);
};
