#include "data/datasources/local/page_version_collection.h"

#include "data/datasources/local/collection_impl.h"

namespace {

using M = PageVersionModel;

constexpr Field<M> kFields[] = {
    field::text<&M::content>("content"), field::date<&M::created>("created"),
    field::text<&M::id>("id"),           field::text<&M::pageId>("pageId"),
    field::text<&M::title>("title"),     field::boolean<&M::untoldReplacement>("untoldReplacement"),
    field::date<&M::updated>("updated"),
};

} // namespace

const std::span<const Field<PageVersionModel>> CollectionSchema<PageVersionModel>::fields = kFields;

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

std::optional<DateTime> PageVersionCollection::newestCreatedOfPage(const QString& pageId) const
{
    sql::Reader::Run r(
        reader(QStringLiteral(R"(SELECT "created" FROM "PageVersion" )"
                              R"(WHERE "pageId" = ? )"
                              R"(ORDER BY "created" DESC, "localKey" DESC LIMIT 1)")),
        {pageId});
    return r.next() ? sql::date(r.row(), 0) : std::nullopt;
}

QStringList PageVersionCollection::idsOfPageOldestFirst(const QString& pageId) const
{
    return selectIds(QStringLiteral(R"(WHERE "pageId" = ? ORDER BY "created" ASC, "localKey" ASC)"),
                     {pageId});
}

qint64 PageVersionCollection::countOfPage(const QString& pageId) const
{
    return selectCount(QStringLiteral(R"(WHERE "pageId" = ?)"), {pageId});
}

bool PageVersionCollection::deleteOldestOfPage(const QString& pageId)
{
    QSqlQuery& q = query(QStringLiteral(
        R"(DELETE FROM "PageVersion" WHERE "localKey" = (SELECT "localKey" FROM "PageVersion" )"
        R"(WHERE "pageId" = ? ORDER BY "created" ASC, "localKey" ASC LIMIT 1))"));
    sql::bind(q, pageId);
    sql::exec(q);
    const bool deleted = q.numRowsAffected() > 0;
    q.finish();
    return deleted;
}

QList<PageVersionModel> PageVersionCollection::untoldReplacements() const
{
    static constexpr Field<M> kLabels[] = {
        field::text<&M::id>("id"),
        field::text<&M::pageId>("pageId"),
        field::text<&M::title>("title"),
        field::boolean<&M::untoldReplacement>("untoldReplacement"),
    };
    return selectOnly(kLabels,
                      QStringLiteral(R"(WHERE "untoldReplacement" = 1 )"
                                     R"(ORDER BY "created" ASC, "localKey" ASC)"));
}

void PageVersionCollection::markTold(const QStringList& ids)
{
    QSqlQuery& q = query(QStringLiteral(
        R"(UPDATE "PageVersion" SET "untoldReplacement" = 0 WHERE "id" = ?)"));
    for (const QString& id : ids) {
        sql::bind(q, id);
        sql::exec(q);
        q.finish();
    }
}
