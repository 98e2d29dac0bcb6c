#pragma once

#include <QString>

#include <optional>

// Stored form of the id of a notebook, story or page removed here for good
// (a story deleted from the page tree, a page taken out of the recycle bin)
// while the account may still hold it live: the next push sends it as
// deleted, and it is dropped once the account has acknowledged that. It has
// no entity and no JSON form.
struct RemovedItemModel {
    std::optional<qint64> localKey;
    // The kind and the item's id, "Page/<id>": one record per removed item.
    QString id;
    // The collection the item was stored in: "Notebook", "Story" or "Page".
    QString kind;
    QString itemId;
    // The author's id, as the item's own record stored it.
    QString author;
};
