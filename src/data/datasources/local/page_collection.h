#pragma once

#include "data/datasources/local/collection.h"
#include "data/datasources/local/page_text_log.h"
#include "data/models/page_model.h"

template <> struct CollectionSchema<PageModel> {
    static constexpr const char* table = "Page";
    static const std::span<const Field<PageModel>> fields;
    static constexpr const char* indexes[] = {
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "Page_id" ON "Page" ("id"))",
        R"(CREATE INDEX IF NOT EXISTS "Page_author" ON "Page" ("author"))",
        R"(CREATE INDEX IF NOT EXISTS "Page_parent" ON "Page" ("parent"))",
        R"(CREATE INDEX IF NOT EXISTS "Page_story" ON "Page" ("story"))",
        // Serves the recent pages and the recycle bin without a sort.
        R"(CREATE INDEX IF NOT EXISTS "Page_listing" ON "Page" ("author", "status", "type", "updated"))",
        // Cover the page tree's read (see PageCollection::treeOfStory): with
        // them it reads no row of the table, where the page texts live.
        R"(CREATE INDEX IF NOT EXISTS "Page_tree" ON "Page" ("story", "status", "parent", "order", "type", "syncStatus", "id", "title"))",
        R"(CREATE INDEX IF NOT EXISTS "Page_subPages" ON "Page" ("parent", "status", "order", "type", "syncStatus", "id", "title", "story"))",
        // The push's lists at every sync tick (SyncedCollection::withSyncStatus):
        // with it they read only the records they return, not every page of
        // the author with its text. By key within, as the lists go.
        R"(CREATE INDEX IF NOT EXISTS "Page_sync" ON "Page" ("author", "syncStatus"))",
    };
};

extern template class Collection<PageModel>;

// The "Page" collection and the queries the repositories run on it. "Live"
// means status 0; "of type page" means PageType page. Texts compare exactly.
// The saves of a page are kept as differences (PageTextLog), brought
// into its record before every other write on the table; every read sees
// them applied.
class PageCollection : public SyncedCollection<PageModel> {
  public:
    PageCollection(QSqlDatabase db, sqlite3* raw) : SyncedCollection(std::move(db), raw), _log(raw)
    {
    }

    static void createSchema(const QSqlDatabase& db);
    void releaseStatements();
    // Brings the edits of a page into its record; a DatabaseError when
    // that cannot be written (the edits stay then).
    void settle() { _log.settle(); }
    // The transaction that the collection's writes were part of ended.
    void transactionEnded(bool committed) { _log.transactionEnded(committed); }

    // Live top-level pages of a story (parent none or ""), by order.
    QList<PageModel> topLevelOfStory(const QString& storyId) const;
    // Live pages under a page or group, by order.
    QList<PageModel> childrenOf(const QString& parentId) const;
    // The order of a page appended after its siblings: after every live
    // top-level page of the story when it has no parent (none or ""),
    // after every live page under its parent otherwise.
    int orderAfterSiblings(const QString& storyId, const QString& parentId) const;
    // In one query: the live top-level pages of a story and the live pages
    // under each of them, all by order, with only what the tree shows of
    // them: id, title, parent, story, order, type, status and sync status
    // (the other properties keep the model's defaults).
    QList<PageModel> treeOfStory(const QString& storyId) const;
    // Ids of the pages under a page, of any status.
    QStringList childIdsOf(const QString& parentId) const;
    // The recycle bin: the author's pages of type page with status -1, newest
    // change first, paged; and the number of all of them.
    QList<PageModel> recycleBin(const QString& authorId, int offset, int limit) const;
    qint64 countRecycleBin(const QString& authorId) const;
    // Ids of every page of the author with status -1, of any type.
    QStringList recycleBinIds(const QString& authorId) const;
    // The author's live pages of type page, newest change first.
    std::optional<PageModel> mostRecent(const QString& authorId) const;
    QList<PageModel> recent(const QString& authorId, int offset = 0, int limit = 10) const;
    // The author's live pages of type page whose title or content contains the
    // keyword (exact, case-sensitive), paged in the order they were first
    // stored; and the number of all matches.
    struct Found {
        QList<PageModel> rows;
        qint64 total = 0;
    };
    Found search(const QString& authorId, const QString& keyword, int offset, int limit) const;
    // How many of those pages have their text only on the account (sync
    // status onDemand).
    qint64 countOnDemand(const QString& authorId) const;
    // Ids of the pages of any status in any of the stories.
    QStringList idsInStories(const QStringList& storyIds) const;
    // Ids of the pages of type page in the story, of any status, that hold
    // text the account has not received: created or updated, not empty.
    QStringList unsentIdsInStories(const QStringList& storyIds) const;
    // Live pages of type page in a story, for export.
    QList<PageModel> livePagesOfStory(const QString& storyId) const;
    // Those of the stories whose text is only on the account (sync status
    // onDemand), story by story.
    QList<PageModel> onDemandPagesOfStories(const QStringList& storyIds) const;

    // What saving an edit needs of the stored page, without its texts: its key
    // and its sync status (a RangeError when that is stored out of range).
    struct EditTarget {
        qint64 localKey;
        SyncItemStatus syncStatus;
    };
    std::optional<EditTarget> editTargetOf(const QString& id) const;
    // Writes an edit's content, status, title, update time and sync status
    // into the record with the model's key and leaves its other properties as
    // they are; false when no record has the key. Inside a write transaction
    // the save of a long text writes only its difference to the last one.
    bool storeEdit(const PageModel& edit);

    // The record with the id with every property but its content (left
    // empty), which is not read at all; none when no record has the id.
    std::optional<PageModel> withoutContent(const QString& id) const;
    // Marks the record with the key synced if its content is `content`;
    // SQLite compares the stored text in place. False when it is not (or no
    // record has the key).
    bool markSyncedIfContentIs(qint64 localKey, const QString& content);

    // The page read is what the next save of it is compared with.
    std::optional<PageModel> getById(const QString& id) const override;
    // The page whose stored state is known here is taken as it is known, its
    // text shared with the last save or read of it.
    QList<PageModel> withSyncStatus(const QString& authorId, SyncItemStatus status) const override;
    // The tail of that read while a page is known here: the others' records.
    static QString syncStatusOfOthersTail();

  protected:
    void beforeStatement(bool writes) const override;
    void afterRead() const override;

  private:
    mutable PageTextLog _log;
    // Set while a statement runs that knows of the log's edits.
    mutable bool _readsEdits = false;
};
