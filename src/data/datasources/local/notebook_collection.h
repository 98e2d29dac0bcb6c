/*
 * Describes the notebook table to the generic collection code by its name, fields and indexes, and
 * adds a query for an author's live notebooks to the synced collection.
 */
#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/notebook_model.h"

template <> struct CollectionSchema<NotebookModel> {
    static constexpr const char* table = "Notebook";
    static const std::span<const Field<NotebookModel>> fields;
    // The unique index refuses a second row with the same id; IF NOT EXISTS lets the statements
    // run again where the indexes exist.
    static constexpr const char* indexes[] = {
        R"(CREATE INDEX IF NOT EXISTS "Notebook_author" ON "Notebook" ("author"))",
        // The push's lists at every sync tick (SyncedCollection::withSyncStatus).
        R"(CREATE INDEX IF NOT EXISTS "Notebook_sync" ON "Notebook" ("author", "syncStatus"))",
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "Notebook_id" ON "Notebook" ("id"))",
    };
};

extern template class Collection<NotebookModel>;

class NotebookCollection : public SyncedCollection<NotebookModel> {
  public:
    using SyncedCollection::SyncedCollection;

    // The author's live notebooks, newest change first.
    QList<NotebookModel> liveOfAuthor(const QString& authorId) const;
};
