/*
 * Gives a notebook its text form and its hash, both built from the same nine fields.
 */
#include "domain/entities/notebook.h"

#include "domain/entities/record_hash.h"
#include "domain/entities/text_form.h"

QString Notebook::toString() const
{
    return TextForm("Notebook")
        .field("author", author)
        .field("title", title)
        .field("status", status)
        .field("id", id)
        .field("created", created)
        .field("updated", updated)
        .field("emojiIcon", emojiIcon)
        .field("style", style)
        .field("syncStatus", syncStatus)
        .str();
}

// Takes the same fields that operator== compares. Hashing anything outside them could give equal
// notebooks different hashes and break lookups in a QHash.
size_t qHash(const Notebook& n, size_t seed)
{
    return recordhash::combine("Notebook", seed, n.author, n.title, n.status, n.id, n.created,
                               n.updated, n.emojiIcon, n.style, n.syncStatus);
}
