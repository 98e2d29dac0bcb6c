/*
 * Decides which locales the tables serve by comparing language codes alone; the other two fields
 * of a locale are never looked at, so "zh" matches whatever they hold.
 */
#include "app/l10n/app_localization_delegate.h"

#include <algorithm>

QList<UxLocale> AppLocalizationDelegate::supportedLocales()
{
    return {UxLocale{QStringLiteral("zh"), {}, std::nullopt},
            UxLocale{QStringLiteral("en"), {}, std::nullopt}};
}

bool AppLocalizationDelegate::_isSupported(const UxLocale& locale) const
{
    const QList<UxLocale> supported = supportedLocales();
    return std::any_of(supported.begin(), supported.end(), [&](const UxLocale& candidate) {
        return candidate.languageCode == locale.languageCode;
    });
}
