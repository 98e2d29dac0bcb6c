#pragma once

#include <QString>

// The editor preferences that travel with the account.
struct DesktopSetting {
    QString fontSize = QStringLiteral("medium");
    QString fontFamily = QStringLiteral("system");
    QString editorWidth = QStringLiteral("default");
    QString editorBackground = QStringLiteral("default");
    int theme = 0;
    bool isAutoIndent = false;
    int snapshotInterval = 60000;
    QString defaultNotebookName;

    bool operator==(const DesktopSetting&) const = default;
    QString toString() const;
};

size_t qHash(const DesktopSetting& setting, size_t seed = 0);
