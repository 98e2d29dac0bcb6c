#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/story_model.h"

template <> struct CollectionSchema<StoryModel> {
    static constexpr const char* table = "Story";
    static const std::span<const Field<StoryModel>> fields;
    static constexpr const char* indexes[] = {
        R"(CREATE INDEX IF NOT EXISTS "Story_author" ON "Story" ("author"))",
        // The push's lists at every sync tick (SyncedCollection::withSyncStatus).
        R"(CREATE INDEX IF NOT EXISTS "Story_sync" ON "Story" ("author", "syncStatus"))",
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "Story_id" ON "Story" ("id"))",
        R"(CREATE INDEX IF NOT EXISTS "Story_notebook" ON "Story" ("notebook"))",
    };
};

extern template class Collection<StoryModel>;

// The "Story" collection. The default notebook has no record: its stories hold
// the notebook id "" (or, written by no code here, null).
class StoryCollection : public SyncedCollection<StoryModel> {
  public:
    using SyncedCollection::SyncedCollection;

    // Live stories of a notebook, any author, by order.
    QList<StoryModel> liveOfNotebook(const QString& notebookId) const;
    // The author's live stories of the default notebook, by order.
    QList<StoryModel> liveOfDefaultNotebook(const QString& authorId) const;
    // The author's live story changed last.
    std::optional<StoryModel> mostRecent(const QString& authorId) const;
    // The order of a story appended to a notebook ("": the default notebook):
    // after every live story of it, of any author.
    int orderAfterLiveInNotebook(const QString& notebookId) const;
    // Ids of a notebook's stories of any status.
    QStringList idsOfNotebook(const QString& notebookId) const;
};
