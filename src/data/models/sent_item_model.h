#pragma once

#include <QString>

#include <optional>

// Stored form of what this machine last sent of one notebook, story or page
// (a push, or a page's upload through the web API), so that the account's
// copy of it, when a pull brings it back, is known for this machine's own:
// after a restart too. It has no entity and no JSON form.
struct SentItemModel {
    std::optional<qint64> localKey;
    // The kind and the item's id, "Page/<id>": one record per item.
    QString id;
    // The collection the item is stored in: "Notebook", "Story" or "Page".
    QString kind;
    QString itemId;
    // The copies sent, oldest first, each as the hex digests "<copy>:<item>"
    // separated by spaces: <copy> of what the account keeps of the item
    // (its title, status, text, icon and colour), <item> of the whole stored
    // item but its text when it was sent.
    QString copies;
};
