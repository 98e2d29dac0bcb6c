#pragma once

#include "domain/entities/desktop_setting.h"
#include "domain/entities/profile.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class ProfileCubit;
class WritingBloc;

// How each change of the settings is stored, sent and shown. The editor
// preferences travel with the account; the theme's follow-the-system flag
// and the language stay on this machine.
class SettingChanges {
  public:
    // No writing state: a change refreshes no page.
    SettingChanges(ProfileCubit& profile, WritingBloc* writing);

    // The profile's editor preferences, or the defaults when it has none.
    static DesktopSetting desktopSettingOf(const Profile& profile);

    // Applies `change` to the preferences of the profile held now, publishes
    // and stores it (sent to the account when online), reloads the open page
    // when `refreshPage`, and shows "updateSuccess" once the account took it,
    // or "settingKeptUnsent" when it did not (it stays here, to be sent).
    void changeDesktopSetting(const std::function<void(DesktopSetting&)>& change,
                              bool refreshPage);
    // Stores the flag without sending it; switched on, the theme follows the
    // system's at once. Shows "updateSuccess".
    void setFollowSystemTheme(bool on);
    // Chinese when `chinese`, else English; shows "updateSuccess".
    void setChinese(bool chinese);
    // Imports the picked picture as the writer's background; false when the
    // user cancelled or the file is no picture (the old one stays). Throws
    // when the copy fails.
    QCoro::Task<bool> importBackground();

    // The whole minutes a stored interval shows: at least 1.
    static qint64 minutesOf(qint64 milliseconds);
    // The message of an interval typed as minutes, "" when it is fine:
    // required, at least 1, and a number whose milliseconds fit a 32-bit
    // value (a longer one would wrap where the interval is kept).
    static QString snapshotIntervalError(const QString& text);
    // The milliseconds of a valid interval text; none for an invalid one.
    static std::optional<int> snapshotIntervalMs(const QString& text);

  private:
    ProfileCubit& _profile;
    WritingBloc* _writing;
};
