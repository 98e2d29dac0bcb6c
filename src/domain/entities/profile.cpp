/*
 * Gives a profile its text form and its hash, which treat secrets differently.
 */
#include "domain/entities/profile.h"

#include "domain/entities/record_hash.h"
#include "domain/entities/text_form.h"

// accessToken and localPassword go in by name only, so their values cannot appear in the text. A
// new secret field must use hidden() too.
QString Profile::toString() const
{
    return TextForm("Profile")
        .field("user", user)
        .hidden("accessToken")
        .field("lastLoginName", lastLoginName)
        .field("locale", locale)
        .field("appTheme", appTheme)
        .field("dimissUpdateVersion", dimissUpdateVersion)
        .field("desktopSetting", desktopSetting)
        .field("hasIntroduced", hasIntroduced)
        .field("rememberPassword", rememberPassword)
        .field("lastLogined", lastLogined)
        .hidden("localPassword")
        .field("showSideMenu", showSideMenu)
        .field("isFollowSystemTheme", isFollowSystemTheme)
        .field("authenticated", authenticated)
        .field("hasFirstSynced", hasFirstSynced)
        .str();
}

// Both secrets are hashed, because profiles that differ only in them are not equal. An absent
// desktopSetting counts as absent, not as a record of default settings.
size_t qHash(const Profile& p, size_t seed)
{
    return recordhash::combine("Profile", seed, p.user, p.accessToken, p.lastLoginName, p.locale,
                               p.appTheme, p.dimissUpdateVersion, p.desktopSetting, p.hasIntroduced,
                               p.rememberPassword, p.lastLogined, p.localPassword, p.showSideMenu,
                               p.isFollowSystemTheme, p.authenticated, p.hasFirstSynced);
}
