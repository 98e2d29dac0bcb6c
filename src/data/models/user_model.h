#pragma once

#include "data/models/json_reader.h"
#include "domain/entities/user.h"

#include <optional>

// Stored and JSON form of a user. The token is never written: the stored
// property and the JSON member "token" always hold the empty text.
struct UserModel {
    std::optional<qint64> localKey;
    QString id;
    QString username;
    QString email;
    QString inviteCode;
    std::optional<DateTime> created;
    std::optional<DateTime> updated;
    QString regisetrPlatform;
    QString token;

    static UserModel fromJson(const Json& value);
    Json toJson() const;
    static UserModel fromEntity(const User& user);
    User toEntity() const;
};

// A reference to a user kept as its id text.
struct UserModelConverter {
    static QString toStored(const std::optional<UserModel>& user);
    static UserModel fromStored(const QString& id);
};
