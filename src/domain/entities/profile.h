#pragma once

#include "domain/entities/desktop_setting.h"
#include "domain/entities/user.h"

#include <QString>

#include <optional>

// The sign-in state and preferences of this machine. The text form never
// shows the access token or the remembered password.
struct Profile {
    User user;
    QString accessToken;
    QString lastLoginName;
    QString locale = QStringLiteral("zh_CN");
    int appTheme = 0;
    QString dimissUpdateVersion;
    std::optional<DesktopSetting> desktopSetting;
    bool hasIntroduced = false;
    bool rememberPassword = false;
    std::optional<DateTime> lastLogined;
    QString localPassword;
    bool showSideMenu = true;
    bool isFollowSystemTheme = false;
    bool authenticated = false;
    bool hasFirstSynced = false;

    bool operator==(const Profile&) const = default;
    QString toString() const;
};

size_t qHash(const Profile& profile, size_t seed = 0);
