#include "data/datasources/local/page_version_collection.h"

#include "data/datasources/local/collection_impl.h"

namespace {

using M = PageVersionModel;

constexpr Field<M> kFields[] = {
    field::text<&M::content>("content"), field::date<&M::created>("created"),
    field::text<&M::id>("id"),           field::text<&M::pageId>("pageId"),
    field::text<&M::title>("title"),     field::date<&M::updated>("updated"),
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

QStringList PageVersionCollection::idsOfPageOldestFirst(const QString& pageId) const
{
    return selectIds(QStringLiteral(R"(WHERE "pageId" = ? ORDER BY "created" ASC, "localKey" ASC)"),
                     {pageId});
}
