/*
 * Gives a page version its text form and its hash from the same six fields.
 */
#include "domain/entities/page_version.h"

#include "domain/entities/record_hash.h"
#include "domain/entities/text_form.h"

QString PageVersion::toString() const
{
    return TextForm("PageVersion")
        .field("id", id)
        .field("created", created)
        .field("updated", updated)
        .field("pageId", pageId)
        .field("title", title)
        .field("content", content)
        .str();
}

// The whole content is hashed, so the cost of one call grows with the length of the text.
size_t qHash(const PageVersion& v, size_t seed)
{
    return recordhash::combine("PageVersion", seed, v.id, v.created, v.updated, v.pageId, v.title,
                               v.content);
}
