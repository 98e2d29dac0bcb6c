#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/user_model.h"

template <> struct CollectionSchema<UserModel> {
    static constexpr const char* table = "User";
    static constexpr Column columns[] = {
        {"created", "INTEGER"},
        {"email", "TEXT"},
        {"id", "TEXT"},
        {"inviteCode", "TEXT"},
        {"regisetrPlatform", "TEXT"},
        {"token", "TEXT"},
        {"updated", "INTEGER"},
        {"username", "TEXT"},
    };
    // At most one record per id, per e-mail address and per user name.
    static constexpr const char* indexes[] = {
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "User_email" ON "User" ("email"))",
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "User_id" ON "User" ("id"))",
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "User_username" ON "User" ("username"))",
    };
    static void bind(QSqlQuery& q, const UserModel& m);
    static UserModel read(const sql::Row& q);
};

extern template class Collection<UserModel>;

// The "User" collection: one record per account that signed in here. The
// token is never stored.
class UserCollection : public Collection<UserModel> {
  public:
    using Collection::Collection;
};
