/*
 * Joins a locale's present parts into one name, skipping an empty country.
 */
#include "app/l10n/ux_locale.h"

QString UxLocale::toString() const
{
    QString name = languageCode;
    if (!scriptCode.isEmpty())
        name += u'_' + scriptCode;
    if (countryCode && !countryCode->isEmpty())
        name += u'_' + *countryCode;
    return name;
}
