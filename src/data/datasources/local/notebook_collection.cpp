#include "data/datasources/local/notebook_collection.h"

#include "data/datasources/local/collection_impl.h"

void CollectionSchema<NotebookModel>::bind(QSqlQuery& q, const NotebookModel& m)
{
    sql::bind(q, UserModelConverter::toStored(m.author));
    sql::bind(q, sql::dateValue(m.created));
    sql::bind(q, sql::optionalTextValue(m.emojiIcon));
    sql::bind(q, m.id);
    sql::bind(q, m.status);
    sql::bind(q, sql::optionalTextValue(m.style));
    sql::bind(q, enumIndex(m.syncStatus));
    sql::bind(q, m.title);
    sql::bind(q, sql::dateValue(m.updated));
}

NotebookModel CollectionSchema<NotebookModel>::read(const sql::Row& q)
{
    NotebookModel m;
    m.localKey = sql::integer(q, 0);
    m.author = UserModelConverter::fromStored(sql::text(q, 1));
    m.created = sql::date(q, 2);
    m.emojiIcon = sql::optionalText(q, 3);
    m.id = sql::text(q, 4);
    m.status = sql::integer32(q, 5);
    // No "mint" on this road: a stored null stays none.
    m.style = sql::optionalText(q, 6);
    m.syncStatus = enumFromIndex<SyncItemStatus>(sql::integer(q, 7));
    m.title = sql::text(q, 8);
    m.updated = sql::date(q, 9);
    return m;
}

template class Collection<NotebookModel>;

QList<NotebookModel> NotebookCollection::liveOfAuthor(const QString& authorId) const
{
    return select(QStringLiteral(R"(WHERE "author" = ? AND "status" = 0 )"
                                 R"(ORDER BY "updated" DESC, "localKey" ASC)"),
                  {authorId});
}

QList<NotebookModel> NotebookCollection::withSyncStatus(const QString& authorId,
                                                        SyncItemStatus status) const
{
    return select(QStringLiteral(R"(WHERE "author" = ? AND "syncStatus" = ?)"),
                  {authorId, enumIndex(status)});
}
