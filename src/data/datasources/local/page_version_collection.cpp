#include "data/datasources/local/page_version_collection.h"

#include "data/datasources/local/collection_impl.h"

void CollectionSchema<PageVersionModel>::bind(QSqlQuery& q, const PageVersionModel& m)
{
    sql::bind(q, m.content);
    sql::bind(q, sql::dateValue(m.created));
    sql::bind(q, m.id);
    sql::bind(q, m.pageId);
    sql::bind(q, m.title);
    sql::bind(q, sql::dateValue(m.updated));
}

PageVersionModel CollectionSchema<PageVersionModel>::read(const sql::Row& q)
{
    PageVersionModel m;
    m.localKey = sql::integer(q, 0);
    m.content = sql::text(q, 1);
    m.created = sql::date(q, 2);
    m.id = sql::text(q, 3);
    m.pageId = sql::text(q, 4);
    m.title = sql::text(q, 5);
    m.updated = sql::date(q, 6);
    return m;
}

template class Collection<PageVersionModel>;

QList<PageVersionModel> PageVersionCollection::ofPage(const QString& pageId) const
{
    return select(QStringLiteral(R"(WHERE "pageId" = ? ORDER BY "created" DESC, "localKey" DESC)"),
                  {pageId});
}

std::optional<PageVersionModel> PageVersionCollection::newestOfPage(const QString& pageId) const
{
    return selectFirst(
        QStringLiteral(R"(WHERE "pageId" = ? ORDER BY "created" DESC, "localKey" DESC)"), {pageId});
}

QStringList PageVersionCollection::idsOfPageOldestFirst(const QString& pageId) const
{
    return selectIds(QStringLiteral(R"(WHERE "pageId" = ? ORDER BY "created" ASC, "localKey" ASC)"),
                     {pageId});
}
