/*
 * Maps the account fields to the columns of the "User" table and instantiates the collection for
 * them. Stock helpers convert every field except the token, whose writer ignores the model while
 * its reader copies back what the column holds.
 */
#include "data/datasources/local/user_collection.h"

#include "data/datasources/local/collection_impl.h"

namespace {

using M = UserModel;

constexpr Field<M> kFields[] = {
    field::date<&M::created>("created"),
    field::text<&M::email>("email"),
    field::text<&M::id>("id"),
    field::text<&M::inviteCode>("inviteCode"),
    field::text<&M::regisetrPlatform>("regisetrPlatform"),
    // The token lives only in memory and the credential store.
    {"token", "TEXT", [](sql::Binder& q, const M&) { q.text(QString()); },
     [](const sql::Row& r, int c, M& m) { m.token = sql::text(r, c); }},
    field::date<&M::updated>("updated"),
    field::text<&M::username>("username"),
};

} // namespace

const std::span<const Field<UserModel>> CollectionSchema<UserModel>::fields = kFields;

template class Collection<UserModel>;
