#pragma once

#include "data/models/json_reader.h"
#include "data/models/story_model.h"
#include "data/models/user_model.h"
#include "domain/core/box.h"
#include "domain/entities/page.h"

#include <QList>
#include <QStringList>

#include <optional>

// Stored and JSON form of a page.
struct PageModel {
    std::optional<qint64> localKey;
    QString id;
    QString title;
    int status = 0;
    int pageView = 0;
    int shareStatus = 0;
    QString sharePassword;
    int order = -1;
    bool isPublished = false;
    int type = 0; // the PageType index, checked when the entity is made
    QString cover;
    QString content;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    QString publishContent;
    QString publishTitle;
    std::optional<DateTime> published;
    QString description;
    Box<PageModel> parent;
    std::optional<UserModel> author;
    std::optional<StoryModel> story;
    Box<QList<PageModel>> children;
    SyncItemStatus syncStatus = SyncItemStatus::created;

    // How many pages a reply may hold inside one another through "parent"
    // and "children". The service nests one or two; the reader, the copies and
    // the comparisons of a page recurse once per level, so a chain thousands
    // deep would overflow the stack.
    static constexpr int kMaxNesting = 64;

    // A FormatError for pages nested deeper than kMaxNesting; `nesting` is how
    // deep this one sits.
    static PageModel fromJson(const Json& value, int nesting = 0);
    Json toJson() const;
    static PageModel fromEntity(const Page& page);
    // A RangeError when `type` is no PageType index.
    Page toEntity() const;
};

struct PageModelConverter {
    static QString toStored(const Box<PageModel>& page);
    static PageModel fromStored(const QString& id);
};

struct PageModelListConverter {
    static QStringList toStored(const Box<QList<PageModel>>& pages);
    static QList<PageModel> fromStored(const QStringList& ids);
};
