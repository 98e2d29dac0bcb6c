/*
 * Carries a user between JSON, the local record and the domain entity. A token in a reply passes
 * through fromJson and toEntity to the caller, while toJson and fromEntity drop it.
 * UserModelConverter reduces a reference to the id and builds back a record with nothing else
 * filled in.
 */
#include "data/models/user_model.h"

UserModel UserModel::fromJson(const Json& value)
{
    const Json& o = json::unwrapData(value, "UserModel");
    UserModel m;
    m.id = json::string(o, "_id");
    m.username = json::string(o, "username");
    m.email = json::string(o, "email");
    m.inviteCode = json::string(o, "inviteCode");
    m.created = json::date(o, "created");
    m.updated = json::date(o, "updated");
    m.regisetrPlatform = json::string(o, "regisetrPlatform");
    m.token = json::string(o, "token");
    return m;
}

Json UserModel::toJson() const
{
    Json o = Json::object();
    o["_id"] = json::fromQString(id);
    o["username"] = json::fromQString(username);
    o["email"] = json::fromQString(email);
    o["inviteCode"] = json::fromQString(inviteCode);
    o["created"] = json::dateValue(created);
    o["updated"] = json::dateValue(updated);
    o["regisetrPlatform"] = json::fromQString(regisetrPlatform);
    // The member stays present but empty, whatever token the record holds.
    o["token"] = "";
    return o;
}

UserModel UserModel::fromEntity(const User& user)
{
    // localKey and token are left unset, so a token in the entity ends here.
    UserModel m;
    m.id = user.id;
    m.username = user.username;
    m.email = user.email;
    m.inviteCode = user.inviteCode;
    m.created = user.created;
    m.updated = user.updated;
    m.regisetrPlatform = user.regisetrPlatform;
    return m;
}

User UserModel::toEntity() const
{
    return User{.id = id,
                .username = username,
                .email = email,
                .inviteCode = inviteCode,
                .created = created,
                .updated = updated,
                .regisetrPlatform = regisetrPlatform,
                .token = token};
}

QString UserModelConverter::toStored(const std::optional<UserModel>& user)
{
    // No user and a user with an empty id both give an empty text, and fromStored turns that into
    // a record with an empty id, not into none.
    return user ? user->id : QString();
}

UserModel UserModelConverter::fromStored(const QString& id)
{
    UserModel m;
    m.id = id;
    return m;
}
