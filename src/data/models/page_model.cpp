/*
 * Converts a page, with its parent, author, story and child pages, between JSON, the stored model
 * and the domain entity. All four conversions recurse through parent and children; the depth is
 * counted only in fromJson(), which hands `nesting` on through the WritingItemModel readers. The
 * page type travels as a plain index and is turned into the enum only in toEntity(). The
 * converters at the end keep just the ids of linked pages.
 */
#include "data/models/page_model.h"

#include "data/models/writing_item_model.h"
#include "domain/core/errors.h"

PageModel PageModel::fromJson(const Json& value, int nesting)
{
    // The outermost page is at 0, so a page at 64 is still read and one at 65 throws. The test
    // comes before any member is read, which stops the recursion on the way down.
    if (nesting > kMaxNesting)
        throw FormatError(QStringLiteral("pages nested deeper than %1 levels").arg(kMaxNesting));
    const Json& o = json::unwrapData(value, "PageModel");
    PageModel m;
    m.id = json::string(o, "_id");
    m.title = json::string(o, "title");
    m.status = json::int32(o, "status", 0);
    m.pageView = json::int32(o, "pageView", 0);
    m.shareStatus = json::int32(o, "shareStatus", 0);
    m.sharePassword = json::string(o, "sharePassword");
    m.order = json::int32(o, "order", -1);
    m.isPublished = json::boolean(o, "isPublished", false);
    // Any int is accepted at this point; an index that fits no page type fails later, in
    // toEntity().
    m.type = json::int32(o, "type", 0);
    m.cover = json::string(o, "cover");
    m.content = json::string(o, "content");
    m.created = json::date(o, "created");
    m.updated = json::date(o, "updated");
    m.publishContent = json::string(o, "publishContent");
    m.publishTitle = json::string(o, "publishTitle");
    m.published = json::date(o, "published");
    m.description = json::string(o, "description");
    // Parent and children count on the same scale: a child listed in this page's parent sits at
    // nesting + 2. Passing `nesting` unchanged would let a chain escape the limit.
    if (auto parent = WritingItemModel::pageFromJson(o, "parent", nesting + 1))
        m.parent = std::move(*parent);
    m.author = WritingItemModel::authorFromJson(o, "author");
    m.story = WritingItemModel::storyFromJson(o, "story");
    if (auto children = WritingItemModel::pagesFromJson(o, "children", nesting + 1))
        m.children = std::move(*children);
    return m;
}

Json PageModel::toJson() const
{
    Json o = Json::object();
    // Room for every member at once: a growing object copies the members it
    // holds (its keys cannot move), the page's whole text among them.
    o.get_ref<Json::object_t&>().reserve(21);
    // The 21 reserved places match the 21 members written from here on; raise the number when a
    // member is added.
    o["_id"] = json::fromQString(id);
    o["title"] = json::fromQString(title);
    o["status"] = status;
    o["pageView"] = pageView;
    o["shareStatus"] = shareStatus;
    o["sharePassword"] = json::fromQString(sharePassword);
    o["order"] = order;
    o["isPublished"] = isPublished;
    o["type"] = type;
    o["cover"] = json::fromQString(cover);
    o["content"] = json::fromQString(content);
    o["created"] = json::dateValue(created);
    o["updated"] = json::dateValue(updated);
    o["publishContent"] = json::fromQString(publishContent);
    o["publishTitle"] = json::fromQString(publishTitle);
    o["published"] = json::dateValue(published);
    o["description"] = json::fromQString(description);
    // The parent is written whole, with its own parent and children, not as an id.
    o["parent"] = parent ? parent->toJson() : Json(nullptr);
    o["author"] = author ? author->toJson() : Json(nullptr);
    o["story"] = story ? story->toJson() : Json(nullptr);
    // No list and an empty list differ: the first is written as null, the second as [].
    if (children) {
        Json list = Json::array();
        for (const PageModel& child : *children)
            list.push_back(child.toJson());
        o["children"] = std::move(list);
    } else {
        o["children"] = nullptr;
    }
    return o;
}

PageModel PageModel::fromEntity(const Page& p)
{
    PageModel m;
    m.id = p.id;
    m.title = p.title;
    m.status = p.status;
    m.pageView = p.pageView;
    m.shareStatus = p.shareStatus;
    m.sharePassword = p.sharePassword;
    m.order = p.order;
    m.isPublished = p.isPublished;
    m.type = enumIndex(p.type);
    m.cover = p.cover;
    m.content = p.content;
    m.created = p.created;
    m.updated = p.updated;
    m.publishContent = p.publishContent;
    m.publishTitle = p.publishTitle;
    m.published = p.published;
    m.description = p.description;
    // Linked pages are converted in full, so the model shares nothing with the entity it came
    // from.
    if (p.parent)
        m.parent = fromEntity(*p.parent);
    if (p.author)
        m.author = UserModel::fromEntity(*p.author);
    if (p.story)
        m.story = StoryModel::fromEntity(*p.story);
    // Without a list m.children stays unset, which keeps "no list" apart from "no children" on the
    // way to toJson().
    if (p.children) {
        QList<PageModel> children;
        children.reserve(p.children->size());
        for (const Page& child : *p.children)
            children.append(fromEntity(child));
        m.children = std::move(children);
    }
    m.syncStatus = p.syncStatus;
    return m;
}

Page PageModel::toEntity() const
{
    Page p;
    p.title = title;
    p.status = status;
    p.pageView = pageView;
    p.shareStatus = shareStatus;
    p.sharePassword = sharePassword;
    p.order = order;
    if (children) {
        QList<Page> list;
        list.reserve(children->size());
        for (const PageModel& child : *children)
            list.append(child.toEntity());
        p.children = std::move(list);
    }
    p.isPublished = isPublished;
    // An index out of range throws here and the half-filled page is dropped. As children and
    // parent run through the same method, one bad type among them fails the whole page.
    p.type = enumFromIndex<PageType>(type);
    p.cover = cover;
    p.id = id;
    if (parent)
        p.parent = parent->toEntity();
    if (author)
        p.author = author->toEntity();
    if (story)
        p.story = story->toEntity();
    p.content = content;
    p.created = created;
    p.updated = updated;
    p.publishContent = publishContent;
    p.publishTitle = publishTitle;
    p.published = published;
    p.description = description;
    p.syncStatus = syncStatus;
    return p;
}

QString PageModelConverter::toStored(const Box<PageModel>& page)
{
    return page ? page->id : QString();
}

PageModel PageModelConverter::fromStored(const QString& id)
{
    PageModel m;
    m.id = id;
    return m;
}

QStringList PageModelListConverter::toStored(const Box<QList<PageModel>>& pages)
{
    QStringList ids;
    // An unset list and an empty one both give no ids, so the difference that toJson() keeps is
    // lost in this form.
    if (!pages)
        return ids;
    ids.reserve(pages->size());
    for (const PageModel& page : *pages)
        ids.append(page.id);
    return ids;
}

QList<PageModel> PageModelListConverter::fromStored(const QStringList& ids)
{
    // Keeps the order of the ids. Each page holds its id and otherwise defaults, such as order -1,
    // so it must be looked up before its fields are used.
    QList<PageModel> pages;
    pages.reserve(ids.size());
    for (const QString& id : ids)
        pages.append(PageModelConverter::fromStored(id));
    return pages;
}
