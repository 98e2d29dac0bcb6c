#pragma once

#include "app/core/global/global.h"
#include "domain/entities/desktop_setting.h"

#include <QString>

#include <functional>
#include <optional>

// What the writing screens read of the app-wide state: the signed-in user,
// the editor preferences of the profile, and the last known connectivity.
// The root view fills it from the profile state; tests fill it themselves.
struct WritingContext {
    std::function<QString()> userId;
    // None: nobody has saved a preference yet, so every default holds.
    std::function<std::optional<DesktopSetting>()> desktopSetting;
    std::function<bool()> isConnected;

    QString currentUserId() const { return userId ? userId() : QString(); }
    DesktopSetting setting() const
    {
        if (desktopSetting)
            if (std::optional<DesktopSetting> found = desktopSetting())
                return *found;
        return DesktopSetting{};
    }
    bool hasSetting() const { return desktopSetting && desktopSetting().has_value(); }
    bool connected() const { return isConnected ? isConnected() : Global::isConnected; }
};
