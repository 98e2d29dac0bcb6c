/*
 * Defines the comparison, text form and hash of a story here, where page.h has made Page complete,
 * since all three reach into the list of pages.
 */
#include "domain/entities/story.h"

#include "domain/entities/page.h"
#include "domain/entities/record_hash.h"
#include "domain/entities/text_form.h"

bool Story::operator==(const Story&) const = default;

QString Story::toString() const
{
    return TextForm("Story")
        .field("title", title)
        .field("status", status)
        .field("pages", pages)
        .field("order", order)
        .field("id", id)
        .field("author", author)
        .field("created", created)
        .field("updated", updated)
        .field("notebook", notebook)
        .field("emojiIcon", emojiIcon)
        .field("syncStatus", syncStatus)
        .str();
}

// The author and the notebook are hashed by their contents, not only by id, so a new notebook
// title also counts toward the story's hash.
size_t qHash(const Story& s, size_t seed)
{
    return recordhash::combine("Story", seed, s.title, s.status, s.pages, s.order, s.id, s.author,
                               s.created, s.updated, s.notebook, s.emojiIcon, s.syncStatus);
}
