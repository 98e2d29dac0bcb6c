#pragma once

#include "core/date_time.h"

#include <QString>

#include <optional>

// An account of the writing service. The token is held in memory only; the
// text form never shows it.
struct User {
    QString id;
    QString username;
    QString email;
    QString inviteCode;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    QString regisetrPlatform;
    QString token;

    bool operator==(const User&) const = default;
    QString toString() const;
};

size_t qHash(const User& user, size_t seed = 0);
