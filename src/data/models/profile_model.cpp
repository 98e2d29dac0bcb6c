/*
 * Converts the profile record between JSON, model and domain entity. fromJson() demands a user
 * object and gives most other members a default when they are missing or null, while a wrong kind
 * fails the whole record. The entity conversions carry every field, the access token and local
 * password included; toJson() writes constants in place of those two. A profile that goes through
 * JSON therefore comes back without them, and they have to be filled in separately.
 */
#include "data/models/profile_model.h"

#include "domain/core/errors.h"

ProfileModel ProfileModel::fromJson(const Json& value)
{
    json::requireObject(value, "ProfileModel");
    // member() gives nullptr for null too, so "user": null is refused just like a record without a
    // user.
    const Json* user = json::member(value, "user");
    if (!user)
        throw TypeError(QStringLiteral("the profile record has no \"user\" object"));
    // Checked here so that the error names the profile's member, before UserModel reads it.
    json::requireObject(*user, "ProfileModel.user");

    ProfileModel m;
    m.user = UserModel::fromJson(*user);
    m.accessToken = json::string(value, "accessToken");
    m.lastLoginName = json::string(value, "lastLoginName");
    m.locale = json::string(value, "locale", QStringLiteral("zh_CN"));
    m.appTheme = json::int32(value, "appTheme", 0);
    m.dimissUpdateVersion = json::string(value, "dimissUpdateVersion");
    // Missing or null leaves the setting unset, which is not the same as a setting full of
    // defaults; a text or a list in its place is a TypeError.
    if (const Json* setting = json::member(value, "desktopSetting")) {
        json::requireObject(*setting, "ProfileModel.desktopSetting");
        m.desktopSetting = DesktopSettingModel::fromJson(*setting);
    }
    m.hasIntroduced = json::boolean(value, "hasIntroduced", false);
    m.rememberPassword = json::boolean(value, "rememberPassword", false);
    m.lastLogined = json::date(value, "lastLogined");
    m.localPassword = json::string(value, "localPassword");
    // The one flag here that defaults to true: a record without it shows the menu.
    m.showSideMenu = json::boolean(value, "showSideMenu", true);
    m.isFollowSystemTheme = json::boolean(value, "isFollowSystemTheme", false);
    m.authenticated = json::boolean(value, "authenticated", false);
    m.hasFirstSynced = json::boolean(value, "hasFirstSynced", false);
    return m;
}

Json ProfileModel::toJson() const
{
    Json o = Json::object();
    o["user"] = user.toJson();
    // A constant, not the field: writing accessToken here would put the token into the record's
    // text. The same holds for localPassword below.
    o["accessToken"] = "";
    o["lastLoginName"] = json::fromQString(lastLoginName);
    o["locale"] = json::fromQString(locale);
    o["appTheme"] = appTheme;
    o["dimissUpdateVersion"] = json::fromQString(dimissUpdateVersion);
    o["desktopSetting"] = desktopSetting ? desktopSetting->toJson() : Json(nullptr);
    o["hasIntroduced"] = hasIntroduced;
    o["rememberPassword"] = rememberPassword;
    o["lastLogined"] = json::dateValue(lastLogined);
    o["localPassword"] = "";
    o["showSideMenu"] = showSideMenu;
    o["isFollowSystemTheme"] = isFollowSystemTheme;
    o["authenticated"] = authenticated;
    o["hasFirstSynced"] = hasFirstSynced;
    return o;
}

ProfileModel ProfileModel::fromEntity(const Profile& p)
{
    ProfileModel m;
    m.user = UserModel::fromEntity(p.user);
    // The model holds the real token from here on, as it does localPassword, so copies of it need
    // the same care as the entity.
    m.accessToken = p.accessToken;
    m.lastLoginName = p.lastLoginName;
    m.locale = p.locale;
    m.appTheme = p.appTheme;
    m.dimissUpdateVersion = p.dimissUpdateVersion;
    if (p.desktopSetting)
        m.desktopSetting = DesktopSettingModel::fromEntity(*p.desktopSetting);
    m.hasIntroduced = p.hasIntroduced;
    m.rememberPassword = p.rememberPassword;
    m.lastLogined = p.lastLogined;
    m.localPassword = p.localPassword;
    m.showSideMenu = p.showSideMenu;
    m.isFollowSystemTheme = p.isFollowSystemTheme;
    m.authenticated = p.authenticated;
    m.hasFirstSynced = p.hasFirstSynced;
    return m;
}

Profile ProfileModel::toEntity() const
{
    Profile p;
    p.user = user.toEntity();
    p.accessToken = accessToken;
    p.lastLoginName = lastLoginName;
    p.locale = locale;
    p.appTheme = appTheme;
    p.dimissUpdateVersion = dimissUpdateVersion;
    // An unset setting stays unset in the entity, so toJson() can write null for it after a round
    // trip.
    if (desktopSetting)
        p.desktopSetting = desktopSetting->toEntity();
    p.hasIntroduced = hasIntroduced;
    p.rememberPassword = rememberPassword;
    p.lastLogined = lastLogined;
    p.localPassword = localPassword;
    p.showSideMenu = showSideMenu;
    p.isFollowSystemTheme = isFollowSystemTheme;
    p.authenticated = authenticated;
    p.hasFirstSynced = hasFirstSynced;
    return p;
}
