/*
 * Gives a page its text form and its hash. Both descend into the child pages, the parent, the
 * author and the story, so the work grows with the tree that hangs on the page.
 */
#include "domain/entities/page.h"

#include "domain/entities/record_hash.h"
#include "domain/entities/text_form.h"

// Only the name of sharePassword is passed on, so its value cannot appear in the text.
QString Page::toString() const
{
    return TextForm("Page")
        .field("title", title)
        .field("status", status)
        .field("pageView", pageView)
        .field("shareStatus", shareStatus)
        .hidden("sharePassword")
        .field("order", order)
        .field("children", children)
        .field("isPublished", isPublished)
        .field("type", type)
        .field("cover", cover)
        .field("id", id)
        .field("parent", parent)
        .field("author", author)
        .field("story", story)
        .field("content", content)
        .field("created", created)
        .field("updated", updated)
        .field("publishContent", publishContent)
        .field("publishTitle", publishTitle)
        .field("published", published)
        .field("description", description)
        .field("syncStatus", syncStatus)
        .str();
}

// Unlike the text form, the hash takes sharePassword, as the comparison does. Nested pages come
// back through this function, so the links between pages must not form a circle, or the recursion
// would not end.
size_t qHash(const Page& p, size_t seed)
{
    return recordhash::combine("Page", seed, p.title, p.status, p.pageView, p.shareStatus,
                               p.sharePassword, p.order, p.children, p.isPublished, p.type, p.cover,
                               p.id, p.parent, p.author, p.story, p.content, p.created, p.updated,
                               p.publishContent, p.publishTitle, p.published, p.description,
                               p.syncStatus);
}
