/*
 * Holds a notebook as a plain value that is compared field by field.
 */
#pragma once

#include "domain/core/enums.h"
#include "domain/entities/user.h"

#include <QString>

#include <optional>

struct Notebook {
    std::optional<User> author;
    QString title;
    int status = 0;
    QString id;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    std::optional<QString> emojiIcon;
    /* Absent is a state of its own: a notebook without a style is not equal to one with "mint". */
    std::optional<QString> style = QStringLiteral("mint");
    SyncItemStatus syncStatus = SyncItemStatus::created;

    bool operator==(const Notebook&) const = default;
    QString toString() const;
};

size_t qHash(const Notebook& notebook, size_t seed = 0);
