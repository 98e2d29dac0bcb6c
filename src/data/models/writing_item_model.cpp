/*
 * Reads references in JSON into optional records, choosing by the kind of value found. The
 * overloads that take a key look the member up and pass it to the overloads that take a value;
 * those end in the reference template, which gets one function for an id text and one for an
 * object. Lists of pages go through the single page reader element by element.
 */
#include "data/models/writing_item_model.h"

#include "domain/core/errors.h"

namespace {

const Json& memberOrNull(const Json& object, const char* key)
{
    // Static because a reference to it is returned and must outlive the call. A missing member and
    // an explicit null thus read alike.
    static const Json null;
    const Json* v = json::member(object, key);
    return v ? *v : null;
}

// Model appears in no parameter, so callers have to name it. The text "a1" goes to fromId and an
// object to fromObject, while the number 7 throws. An empty text is still a text: it gives a
// record, not none.
template <typename Model, typename FromId, typename FromObject>
std::optional<Model> reference(const Json& value, FromId fromId, FromObject fromObject)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return fromId(json::toQString(value.get_ref<const std::string&>()));
    if (!value.is_object())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'Map' or 'String' "
                                       "for a reference")
                            .arg(QString::fromLatin1(value.type_name())));
    return fromObject(value);
}

template <typename Model, typename FromId>
std::optional<Model> reference(const Json& value, FromId fromId)
{
    return reference<Model>(value, fromId,
                            [](const Json& object) { return Model::fromJson(object); });
}

} // namespace

std::optional<UserModel> WritingItemModel::authorFromJson(const Json& value)
{
    return reference<UserModel>(value, UserModelConverter::fromStored);
}

std::optional<NotebookModel> WritingItemModel::notebookFromJson(const Json& value)
{
    return reference<NotebookModel>(value, NotebookModelConverter::fromStored);
}

std::optional<StoryModel> WritingItemModel::storyFromJson(const Json& value)
{
    return reference<StoryModel>(value, StoryModelConverter::fromStored);
}

std::optional<PageModel> WritingItemModel::pageFromJson(const Json& value, int nesting)
{
    // The depth is captured because the template hands over the object alone. It is passed on
    // unchanged; a caller that reads pages inside a page has to give the deeper value itself.
    return reference<PageModel>(
        value, PageModelConverter::fromStored,
        [nesting](const Json& object) { return PageModel::fromJson(object, nesting); });
}

std::optional<QList<PageModel>> WritingItemModel::pagesFromJson(const Json& value, int nesting)
{
    // None here differs from an empty array, which gives an empty list.
    if (value.is_null())
        return std::nullopt;
    if (!value.is_array())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'List' for \"children\"")
                            .arg(QString::fromLatin1(value.type_name())));
    QList<PageModel> pages;
    pages.reserve(static_cast<qsizetype>(value.size()));
    // Order is kept, so ["a", null, "b"] gives two pages, a then b. An element of a wrong kind
    // throws out of the loop, and the pages already read are lost with it.
    for (const Json& element : value) {
        // A null element stands for no page and is not kept.
        if (auto page = pageFromJson(element, nesting))
            pages.append(std::move(*page));
    }
    return pages;
}

std::optional<UserModel> WritingItemModel::authorFromJson(const Json& object, const char* key)
{
    return authorFromJson(memberOrNull(object, key));
}

std::optional<NotebookModel> WritingItemModel::notebookFromJson(const Json& object, const char* key)
{
    return notebookFromJson(memberOrNull(object, key));
}

std::optional<StoryModel> WritingItemModel::storyFromJson(const Json& object, const char* key)
{
    return storyFromJson(memberOrNull(object, key));
}

std::optional<PageModel> WritingItemModel::pageFromJson(const Json& object, const char* key,
                                                        int nesting)
{
    // The type of the second argument picks the overload: a text is a key, an int a depth.
    return pageFromJson(memberOrNull(object, key), nesting);
}

std::optional<QList<PageModel>> WritingItemModel::pagesFromJson(const Json& object, const char* key,
                                                                int nesting)
{
    return pagesFromJson(memberOrNull(object, key), nesting);
}
