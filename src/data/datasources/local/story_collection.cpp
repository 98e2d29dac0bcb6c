/*
 * Maps stories to their table and answers the queries by notebook and by author. A story is live
 * while its status is 0, and those in no notebook make up the default one. The conditions and the
 * order are shared text pieces joined to each statement, while ids are always bound as values.
 */
#include "data/datasources/local/story_collection.h"

#include "data/datasources/local/collection_impl.h"

namespace {

using M = StoryModel;

constexpr Field<M> kFields[] = {
    field::reference<&M::author, UserModelConverter>("author"),
    field::date<&M::created>("created"),
    field::optionalText<&M::emojiIcon>("emojiIcon"),
    field::text<&M::id>("id"),
    field::reference<&M::notebook, NotebookModelConverter>("notebook"),
    field::integer32<&M::order>("order"),
    field::integer32<&M::status>("status"),
    field::enumeration<&M::syncStatus>("syncStatus"),
    field::text<&M::title>("title"),
    field::date<&M::updated>("updated"),
};

} // namespace

const std::span<const Field<StoryModel>> CollectionSchema<StoryModel>::fields = kFields;

template class Collection<StoryModel>;

namespace {
// A story without a notebook may hold either null or an empty text, and both must match. The outer
// brackets keep the OR together when the piece follows an AND.
const QString kDefaultNotebook = QStringLiteral(R"(("notebook" IS NULL OR "notebook" = ''))");
// Stories with an equal order fall back on localKey, so the list comes out the same each time.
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
    // Of several stories updated at the same moment, the one with the lowest localKey is taken.
    return selectFirst(QStringLiteral(R"(WHERE "author" = ? AND "status" = 0 )"
                                      R"(ORDER BY "updated" DESC, "localKey" ASC)"),
                       {authorId});
}

int StoryCollection::orderAfterLiveInNotebook(const QString& notebookId) const
{
    // An empty id stands for the default notebook. Binding it to the comparison below would miss
    // the stories whose notebook is null.
    if (notebookId.isEmpty())
        return selectOrderAfter(QStringLiteral(R"(WHERE "status" = 0 AND )") + kDefaultNotebook);
    return selectOrderAfter(QStringLiteral(R"(WHERE "status" = 0 AND "notebook" = ?)"),
                            {notebookId});
}

QStringList StoryCollection::idsOfNotebook(const QString& notebookId) const
{
    // Has no status condition, so stories that aren't live are included, unlike in liveOfNotebook;
    // their order isn't set.
    return selectIds(QStringLiteral(R"(WHERE "notebook" = ?)"), {notebookId});
}
