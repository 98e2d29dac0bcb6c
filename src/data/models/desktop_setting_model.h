#pragma once

#include "data/models/json_reader.h"
#include "domain/entities/desktop_setting.h"

// JSON form of the editor preferences: nested in the profile record, and the
// body and reply of the account's desktop-setting endpoints.
struct DesktopSettingModel {
    QString fontSize = QStringLiteral("medium");
    QString fontFamily = QStringLiteral("system");
    int theme = 0;
    bool isAutoIndent = false;
    int snapshotInterval = 60000;
    QString editorWidth = QStringLiteral("default");
    QString editorBackground = QStringLiteral("default");
    QString defaultNotebookName;

    static DesktopSettingModel fromJson(const Json& value);
    Json toJson() const;
    static DesktopSettingModel fromEntity(const DesktopSetting& setting);
    DesktopSetting toEntity() const;
};
