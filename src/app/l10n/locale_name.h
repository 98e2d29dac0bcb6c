#pragma once

#include <QString>

#include <functional>
#include <optional>

// How a locale name is matched to the names of the available tables.

// "en_ISO" for "C"; "xx_REST" for a name whose third character is "-" or "_"
// (REST upper-cased when it has at most three characters); otherwise unchanged.
QString canonicalizedLocale(const QString& localeName);
// The language part: the first two characters in lower case.
QString shortLocale(const QString& localeName);
// The first of the name itself, its canonical form and its language part that
// passes the test; none when none does.
std::optional<QString> verifiedLocale(const QString& localeName,
                                      const std::function<bool(const QString&)>& localeExists);
