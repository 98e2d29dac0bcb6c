/*
 * Holds one version of a page's title and text; id names the version, pageId the page it belongs
 * to.
 */
#pragma once

#include "core/date_time.h"

#include <QString>

#include <optional>

struct PageVersion {
    QString id;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    QString pageId;
    QString title;
    QString content;

    bool operator==(const PageVersion&) const = default;
    QString toString() const;
};

size_t qHash(const PageVersion& version, size_t seed = 0);
