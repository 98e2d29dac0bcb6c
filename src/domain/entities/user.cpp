/*
 * Gives the user record its log text and its hash, which treat the token differently: the text
 * masks it, the hash takes it in.
 */
#include "domain/entities/user.h"

#include "domain/entities/record_hash.h"
#include "domain/entities/text_form.h"

QString User::toString() const
{
    return TextForm("User")
        .field("id", id)
        .field("username", username)
        .field("email", email)
        .field("inviteCode", inviteCode)
        .field("created", created)
        .field("updated", updated)
        .field("regisetrPlatform", regisetrPlatform)
        .hidden("token")
        .str();
}

size_t qHash(const User& u, size_t seed)
{
    // Covers the same fields as operator==, so equal users hash alike.
    return recordhash::combine("User", seed, u.id, u.username, u.email, u.inviteCode, u.created,
                               u.updated, u.regisetrPlatform, u.token);
}
