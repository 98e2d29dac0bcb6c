#pragma once

#include "data/models/desktop_setting_model.h"
#include "data/models/json_reader.h"
#include "data/models/user_model.h"
#include "domain/entities/profile.h"

#include <optional>

// JSON form of the profile record. The record never holds a secret: toJson()
// writes the empty text for the access token, the remembered password and the
// user's token; the profile repository keeps the secrets in the credential store.
struct ProfileModel {
    UserModel user;
    QString accessToken;
    QString lastLoginName;
    QString locale = QStringLiteral("zh_CN");
    int appTheme = 0;
    QString dimissUpdateVersion;
    std::optional<DesktopSettingModel> desktopSetting;
    bool hasIntroduced = false;
    bool rememberPassword = false;
    std::optional<DateTime> lastLogined;
    QString localPassword;
    bool showSideMenu = true;
    bool isFollowSystemTheme = false;
    bool authenticated = false;
    bool hasFirstSynced = false;

    // The object itself is read: no "data" member is unwrapped at this level.
    static ProfileModel fromJson(const Json& value);
    Json toJson() const;
    static ProfileModel fromEntity(const Profile& profile);
    Profile toEntity() const;
};
