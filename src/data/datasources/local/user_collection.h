#pragma once

#include "data/datasources/local/collection.h"
#include "data/models/user_model.h"

template <> struct CollectionSchema<UserModel> {
    static constexpr const char* table = "User";
    static const std::span<const Field<UserModel>> fields;
    // At most one record per id, per e-mail address and per user name.
    static constexpr const char* indexes[] = {
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "User_email" ON "User" ("email"))",
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "User_id" ON "User" ("id"))",
        R"(CREATE UNIQUE INDEX IF NOT EXISTS "User_username" ON "User" ("username"))",
    };
};

extern template class Collection<UserModel>;

// The "User" collection: one record per account that signed in here. The
// token is never stored.
class UserCollection : public Collection<UserModel> {
  public:
    using Collection::Collection;
};
