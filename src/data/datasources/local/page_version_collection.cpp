/*
 * Describes how page versions map to their table and answers the queries about one page's
 * versions. All ordering goes by localKey and not by created, so a clock set back can't change
 * which version counts as newest or oldest. Trimming a page passes over the versions flagged
 * replacedUnsent. Versions flagged untoldReplacement are first listed without their content, and
 * their ids are then handed back to have the flag cleared, which takes them out of the next
 * listing.
 */
#include "data/datasources/local/page_version_collection.h"

#include "data/datasources/local/collection_impl.h"

namespace {

using M = PageVersionModel;

constexpr Field<M> kFields[] = {
    field::text<&M::content>("content"),
    field::date<&M::created>("created"),
    field::text<&M::id>("id"),
    field::text<&M::pageId>("pageId"),
    field::boolean<&M::replacedUnsent>("replacedUnsent"),
    field::text<&M::title>("title"),
    field::boolean<&M::untoldReplacement>("untoldReplacement"),
    field::date<&M::updated>("updated"),
};

} // namespace

const std::span<const Field<PageVersionModel>> CollectionSchema<PageVersionModel>::fields = kFields;

template class Collection<PageVersionModel>;

QList<PageVersionModel> PageVersionCollection::ofPage(const QString& pageId) const
{
    return select(QStringLiteral(R"(WHERE "pageId" = ? ORDER BY "localKey" DESC)"), {pageId});
}

std::optional<PageVersionModel> PageVersionCollection::newestOfPage(const QString& pageId) const
{
    // The same filter and order as ofPage, so the answer is the first entry of that list, or none
    // for a page without versions.
    return selectFirst(QStringLiteral(R"(WHERE "pageId" = ? ORDER BY "localKey" DESC)"), {pageId});
}

std::optional<DateTime> PageVersionCollection::newestCreatedOfPage(const QString& pageId) const
{
    // The run resets the cached reader when it goes out of scope, so the date has to be taken from
    // the row before returning.
    sql::Reader::Run r(reader(QStringLiteral(R"(SELECT "created" FROM "PageVersion" )"
                                             R"(WHERE "pageId" = ? )"
                                             R"(ORDER BY "localKey" DESC LIMIT 1)")),
                       {pageId});
    return r.next() ? sql::date(r.row(), 0) : std::nullopt;
}

QStringList PageVersionCollection::idsOfPageOldestFirst(const QString& pageId) const
{
    return selectIds(QStringLiteral(R"(WHERE "pageId" = ? ORDER BY "localKey" ASC)"), {pageId});
}

qint64 PageVersionCollection::countOfPage(const QString& pageId) const
{
    return selectCount(QStringLiteral(R"(WHERE "pageId" = ?)"), {pageId});
}

qint64 PageVersionCollection::dropOldestOfPage(const QString& pageId, qint64 count)
{
    // SQLite takes a negative LIMIT as no limit at all: without this test, a count of -1 would
    // delete every version of the page not flagged replacedUnsent.
    if (count <= 0)
        return 0;
    // The limit applies after the flagged versions are left out. With keys 1 to 5, key 2 flagged
    // and a count of 2, keys 1 and 3 go. When fewer unflagged versions exist than asked for, fewer
    // are dropped.
    QSqlQuery& q = query(QStringLiteral(
        R"(DELETE FROM "PageVersion" WHERE "localKey" IN (SELECT "localKey" FROM "PageVersion" )"
        R"(WHERE "pageId" = ? AND "localKey" NOT IN (SELECT "localKey" FROM "PageVersion" )"
        R"(WHERE "pageId" = ? AND "replacedUnsent" = 1) ORDER BY "localKey" ASC LIMIT ?))"));
    // The page id fills two placeholders, the outer filter and the inner one, and the limit comes
    // last; the binds must keep that order.
    sql::bind(q, pageId);
    sql::bind(q, pageId);
    sql::bind(q, count);
    sql::exec(q);
    // Read before finish(): an inactive query answers -1 here.
    const qint64 dropped = q.numRowsAffected();
    q.finish();
    return dropped;
}

QList<PageVersionModel> PageVersionCollection::untoldReplacements() const
{
    // Leaves out content, so listing these versions doesn't load their texts.
    static constexpr Field<M> kLabels[] = {
        field::text<&M::id>("id"),
        field::text<&M::pageId>("pageId"),
        field::text<&M::title>("title"),
        field::boolean<&M::untoldReplacement>("untoldReplacement"),
    };
    // "+": the few found through their index are sorted, where a scan of
    // every version in key order would read each one past its text.
    return selectOnly(kLabels, QStringLiteral(R"(WHERE "untoldReplacement" = 1 )"
                                              R"(ORDER BY +"localKey" ASC)"));
}

void PageVersionCollection::markTold(const QStringList& ids)
{
    QSqlQuery& q = query(QStringLiteral(
        R"(UPDATE "PageVersion" SET "untoldReplacement" = 0 WHERE "id" = ?)"));
    // One prepared statement serves all the ids, finished after each run before the next id is
    // bound. An id that matches no version changes nothing.
    for (const QString& id : ids) {
        sql::bind(q, id);
        sql::exec(q);
        q.finish();
    }
}
