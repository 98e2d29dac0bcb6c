#pragma once

#include <QString>
#include <QStringList>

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

    // The values each choice knows, in the order the settings list them.
    static QStringList fontSizeValues();
    static QStringList editorWidthValues();
    static QStringList editorBackgroundValues();
    // The same preferences with every value this program does not know (an
    // account may hold one that a newer or broken client wrote) back at its
    // default: an unknown size, width, background or theme, and an interval
    // that is not a positive number of milliseconds.
    DesktopSetting withKnownValues() const;

    bool operator==(const DesktopSetting&) const = default;
    QString toString() const;
};

size_t qHash(const DesktopSetting& setting, size_t seed = 0);
