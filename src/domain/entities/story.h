/*
 * Holds a story as a value, with its author and notebook stored inside it as copies.
 */
#pragma once

#include "domain/core/box.h"
#include "domain/core/enums.h"
#include "domain/entities/notebook.h"
#include "domain/entities/user.h"

#include <QList>
#include <QString>

#include <optional>

// A forward declaration is enough here. page.h includes this header because a Page holds a Story,
// so including it back would make a circle.
struct Page;

struct Story {
    QString title;
    int status = 0;
    // Declared for the server's form; no operation fills it.
    Box<QList<Page>> pages;
    int order = -1;
    QString id;
    std::optional<User> author;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    std::optional<Notebook> notebook;
    std::optional<QString> emojiIcon;
    SyncItemStatus syncStatus = SyncItemStatus::created;

    // Defined where Page is complete.
    bool operator==(const Story&) const;
    QString toString() const;
};

size_t qHash(const Story& story, size_t seed = 0);
