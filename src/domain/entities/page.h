#pragma once

#include "domain/core/box.h"
#include "domain/core/enums.h"
#include "domain/entities/story.h"
#include "domain/entities/user.h"

#include <QList>
#include <QString>

#include <optional>

struct Page {
    QString title;
    int status = 0;
    int pageView = 0;
    int shareStatus = 0;
    QString sharePassword;
    int order = -1;
    // The server's list of child pages; none when the page has no list. The
    // list is shared and never changed in place.
    Box<QList<Page>> children;
    bool isPublished = false;
    PageType type = PageType::page;
    QString cover;
    QString id;
    Box<Page> parent;
    std::optional<User> author;
    std::optional<Story> story;
    QString content;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    QString publishContent;
    QString publishTitle;
    std::optional<DateTime> published;
    QString description;
    SyncItemStatus syncStatus = SyncItemStatus::created;

    bool operator==(const Page&) const = default;
    QString toString() const;
};

size_t qHash(const Page& page, size_t seed = 0);
