#include "data/datasources/local/story_collection.h"

#include "data/datasources/local/collection_impl.h"

void CollectionSchema<StoryModel>::bind(QSqlQuery& q, const StoryModel& m)
{
    sql::bind(q, UserModelConverter::toStored(m.author));
    sql::bind(q, sql::dateValue(m.created));
    sql::bind(q, sql::optionalTextValue(m.emojiIcon));
    sql::bind(q, m.id);
    sql::bind(q, NotebookModelConverter::toStored(m.notebook));
    sql::bind(q, m.order);
    sql::bind(q, m.status);
    sql::bind(q, enumIndex(m.syncStatus));
    sql::bind(q, m.title);
    sql::bind(q, sql::dateValue(m.updated));
}

StoryModel CollectionSchema<StoryModel>::read(const sql::Row& q)
{
    StoryModel m;
    m.localKey = sql::integer(q, 0);
    m.author = UserModelConverter::fromStored(sql::text(q, 1));
    m.created = sql::date(q, 2);
    m.emojiIcon = sql::optionalText(q, 3);
    m.id = sql::text(q, 4);
    m.notebook = NotebookModelConverter::fromStored(sql::text(q, 5));
    m.order = sql::integer32(q, 6);
    m.status = sql::integer32(q, 7);
    m.syncStatus = enumFromIndex<SyncItemStatus>(sql::integer(q, 8));
    m.title = sql::text(q, 9);
    m.updated = sql::date(q, 10);
    return m;
}

template class Collection<StoryModel>;

namespace {
const QString kDefaultNotebook = QStringLiteral(R"(("notebook" IS NULL OR "notebook" = ''))");
const QString kByOrder = QStringLiteral(R"( ORDER BY "order" ASC, "localKey" ASC)");
} // namespace

QList<StoryModel> StoryCollection::liveOfNotebook(const QString& notebookId) const
{
    return select(QStringLiteral(R"(WHERE "notebook" = ? AND "status" = 0)") + kByOrder,
                  {notebookId});
}

QList<StoryModel> StoryCollection::liveOfDefaultNotebook(const QString& authorId) const
{
    return select(QStringLiteral(R"(WHERE "author" = ? AND "status" = 0 AND )") + kDefaultNotebook +
                      kByOrder,
                  {authorId});
}

std::optional<StoryModel> StoryCollection::mostRecent(const QString& authorId) const
{
    return selectFirst(QStringLiteral(R"(WHERE "author" = ? AND "status" = 0 )"
                                      R"(ORDER BY "updated" DESC, "localKey" ASC)"),
                       {authorId});
}

qint64 StoryCollection::countLiveInNotebook(const QString& notebookId) const
{
    if (notebookId.isEmpty())
        return selectCount(QStringLiteral(R"(WHERE "status" = 0 AND )") + kDefaultNotebook);
    return selectCount(QStringLiteral(R"(WHERE "status" = 0 AND "notebook" = ?)"), {notebookId});
}

QStringList StoryCollection::idsOfNotebook(const QString& notebookId) const
{
    return selectIds(QStringLiteral(R"(WHERE "notebook" = ?)"), {notebookId});
}

QList<StoryModel> StoryCollection::withSyncStatus(const QString& authorId,
                                                  SyncItemStatus status) const
{
    return select(QStringLiteral(R"(WHERE "author" = ? AND "syncStatus" = ?)"),
                  {authorId, enumIndex(status)});
}
