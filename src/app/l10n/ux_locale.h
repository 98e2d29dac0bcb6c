#pragma once

#include <QString>

#include <optional>

// A locale as the interface names it: a language with an optional script and
// country. Unlike QLocale it keeps what it was given, so "zh" stays without a
// country instead of becoming zh_CN.
struct UxLocale {
    QString languageCode;
    QString scriptCode;                 // empty: none
    std::optional<QString> countryCode; // present but empty is not the same as none

    // "zh", "zh_CN", "zh_Hans_CN": the parts that are present, joined by "_".
    QString toString() const;

    bool operator==(const UxLocale&) const = default;
};
