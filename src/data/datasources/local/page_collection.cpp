#include "data/datasources/local/page_collection.h"

#include "data/datasources/local/collection_impl.h"

void CollectionSchema<PageModel>::bind(QSqlQuery& q, const PageModel& m)
{
    sql::bind(q, m.author ? m.author->id : QString());
    sql::bind(q, sql::textListValue(PageModelListConverter::toStored(m.children)));
    sql::bind(q, m.content);
    sql::bind(q, m.cover);
    sql::bind(q, sql::dateValue(m.created));
    sql::bind(q, m.description);
    sql::bind(q, m.id);
    sql::bind(q, m.isPublished ? 1 : 0);
    sql::bind(q, m.order);
    sql::bind(q, m.pageView);
    sql::bind(q, PageModelConverter::toStored(m.parent));
    sql::bind(q, m.publishContent);
    sql::bind(q, m.publishTitle);
    sql::bind(q, sql::dateValue(m.published));
    sql::bind(q, m.sharePassword);
    sql::bind(q, m.shareStatus);
    sql::bind(q, m.status);
    sql::bind(q, StoryModelConverter::toStored(m.story));
    sql::bind(q, enumIndex(m.syncStatus));
    sql::bind(q, m.title);
    sql::bind(q, m.type);
    sql::bind(q, sql::dateValue(m.updated));
}

PageModel CollectionSchema<PageModel>::read(const sql::Row& q)
{
    PageModel m;
    m.localKey = sql::integer(q, 0);
    m.author = UserModelConverter::fromStored(sql::text(q, 1));
    m.children = PageModelListConverter::fromStored(sql::textList(q, 2));
    m.content = sql::text(q, 3);
    m.cover = sql::text(q, 4);
    m.created = sql::date(q, 5);
    m.description = sql::text(q, 6);
    m.id = sql::text(q, 7);
    m.isPublished = sql::boolean(q, 8);
    m.order = sql::integer32(q, 9);
    m.pageView = sql::integer32(q, 10);
    m.parent = PageModelConverter::fromStored(sql::text(q, 11));
    m.publishContent = sql::text(q, 12);
    m.publishTitle = sql::text(q, 13);
    m.published = sql::date(q, 14);
    m.sharePassword = sql::text(q, 15);
    m.shareStatus = sql::integer32(q, 16);
    m.status = sql::integer32(q, 17);
    m.story = StoryModelConverter::fromStored(sql::text(q, 18));
    m.syncStatus = enumFromIndex<SyncItemStatus>(sql::integer(q, 19));
    m.title = sql::text(q, 20);
    m.type = sql::integer32(q, 21);
    m.updated = sql::date(q, 22);
    return m;
}

template class Collection<PageModel>;

namespace {

// Ties in a sort keep the order in which the records were first stored.
const QString kTopLevel =
    QStringLiteral(R"(WHERE "status" = 0 AND "story" = ? AND ("parent" IS NULL OR "parent" = ''))");
const QString kRecycleBin =
    QStringLiteral(R"(WHERE "author" = ? AND "status" = -1 AND "type" = 0)");
const QString kLivePages = QStringLiteral(R"(WHERE "author" = ? AND "status" = 0 AND "type" = 0)");
const QString kSearch =
    kLivePages + QStringLiteral(R"( AND (instr("title", ?) > 0 OR instr("content", ?) > 0))");
const QString kNewestFirst = QStringLiteral(R"( ORDER BY "updated" DESC, "localKey" ASC)");
const QString kByOrder = QStringLiteral(R"( ORDER BY "order" ASC, "localKey" ASC)");
const QString kPaged = QStringLiteral(" LIMIT ? OFFSET ?");

} // namespace

QList<PageModel> PageCollection::topLevelOfStory(const QString& storyId) const
{
    return select(kTopLevel + kByOrder, {storyId});
}

qint64 PageCollection::countTopLevelOfStory(const QString& storyId) const
{
    return selectCount(kTopLevel, {storyId});
}

QList<PageModel> PageCollection::childrenOf(const QString& parentId) const
{
    return select(QStringLiteral(R"(WHERE "status" = 0 AND "parent" = ?)") + kByOrder, {parentId});
}

QStringList PageCollection::childIdsOf(const QString& parentId) const
{
    return selectIds(QStringLiteral(R"(WHERE "parent" = ?)"), {parentId});
}

QList<PageModel> PageCollection::recycleBin(const QString& authorId, int offset, int limit) const
{
    return select(kRecycleBin + kNewestFirst + kPaged, {authorId, limit, offset});
}

qint64 PageCollection::countRecycleBin(const QString& authorId) const
{
    return selectCount(kRecycleBin, {authorId});
}

QStringList PageCollection::recycleBinIds(const QString& authorId) const
{
    return selectIds(QStringLiteral(R"(WHERE "author" = ? AND "status" = -1)"), {authorId});
}

std::optional<PageModel> PageCollection::mostRecent(const QString& authorId) const
{
    return selectFirst(kLivePages + kNewestFirst, {authorId});
}

QList<PageModel> PageCollection::recent(const QString& authorId, int offset, int limit) const
{
    return select(kLivePages + kNewestFirst + kPaged, {authorId, limit, offset});
}

QList<PageModel> PageCollection::search(const QString& authorId, const QString& keyword, int offset,
                                        int limit) const
{
    return select(kSearch + QStringLiteral(R"( ORDER BY "localKey" ASC)") + kPaged,
                  {authorId, keyword, keyword, limit, offset});
}

qint64 PageCollection::countSearch(const QString& authorId, const QString& keyword) const
{
    return selectCount(kSearch, {authorId, keyword, keyword});
}

QList<PageModel> PageCollection::withSyncStatus(const QString& authorId,
                                                SyncItemStatus status) const
{
    return select(QStringLiteral(R"(WHERE "author" = ? AND "syncStatus" = ?)"),
                  {authorId, enumIndex(status)});
}

QStringList PageCollection::idsInStories(const QStringList& storyIds) const
{
    QStringList ids;
    for (const QString& storyId : storyIds)
        ids += selectIds(QStringLiteral(R"(WHERE "story" = ?)"), {storyId});
    return ids;
}

QList<PageModel> PageCollection::livePagesOfStory(const QString& storyId) const
{
    return select(QStringLiteral(R"(WHERE "story" = ? AND "status" = 0 AND "type" = 0)") +
                      QStringLiteral(R"( ORDER BY "localKey" ASC)"),
                  {storyId});
}
