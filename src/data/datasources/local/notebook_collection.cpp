/*
 * Maps a notebook's properties to the columns of its table and reads one author's live notebooks
 * through the inherited select.
 */
#include "data/datasources/local/notebook_collection.h"

#include "data/datasources/local/collection_impl.h"

namespace {

using M = NotebookModel;

constexpr Field<M> kFields[] = {
    field::reference<&M::author, UserModelConverter>("author"),
    field::date<&M::created>("created"),
    field::optionalText<&M::emojiIcon>("emojiIcon"),
    field::text<&M::id>("id"),
    field::integer32<&M::status>("status"),
    // No "mint" on this road: a stored null stays none.
    field::optionalText<&M::style>("style"),
    field::enumeration<&M::syncStatus>("syncStatus"),
    field::text<&M::title>("title"),
    field::date<&M::updated>("updated"),
};

} // namespace

const std::span<const Field<NotebookModel>> CollectionSchema<NotebookModel>::fields = kFields;

// The extern declaration in the header relies on this instantiation; without it, code using the
// collection would not link.
template class Collection<NotebookModel>;

QList<NotebookModel> NotebookCollection::liveOfAuthor(const QString& authorId) const
{
    // Notebooks with equal update times fall back to ascending localKey, so ties come back in a
    // fixed order.
    return select(QStringLiteral(R"(WHERE "author" = ? AND "status" = 0 )"
                                 R"(ORDER BY "updated" DESC, "localKey" ASC)"),
                  {authorId});
}
