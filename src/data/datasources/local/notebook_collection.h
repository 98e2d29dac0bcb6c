#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/notebook_model.h"

template <> struct CollectionSchema<NotebookModel> {
    static constexpr const char* table = "Notebook";
    static constexpr Column columns[] = {
        {"author", "TEXT"},        {"created", "INTEGER"},
        {"emojiIcon", "TEXT"},     {"id", "TEXT"},
        {"status", "INTEGER"},     {"style", "TEXT"},
        {"syncStatus", "INTEGER"}, {"title", "TEXT"},
        {"updated", "INTEGER"},
    };
    static constexpr const char* indexes[] = {
        R"(CREATE INDEX IF NOT EXISTS "Notebook_author" ON "Notebook" ("author"))",
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "Notebook_id" ON "Notebook" ("id"))",
    };
    static void bind(QSqlQuery& q, const NotebookModel& m);
    static NotebookModel read(const sql::Row& q);
};

extern template class Collection<NotebookModel>;

class NotebookCollection : public Collection<NotebookModel> {
  public:
    using Collection::Collection;

    // The author's live notebooks, newest change first.
    QList<NotebookModel> liveOfAuthor(const QString& authorId) const;
    QList<NotebookModel> withSyncStatus(const QString& authorId, SyncItemStatus status) const;
};
