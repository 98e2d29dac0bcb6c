/*
 * Reduces a locale name to the forms a table may be registered under and picks the first form that
 * a caller's test accepts.
 */
#include "app/l10n/locale_name.h"

QString canonicalizedLocale(const QString& localeName)
{
    if (localeName == u"C")
        return QStringLiteral("en_ISO");
    if (localeName.size() < 5)
        return localeName;
    if (localeName[2] != u'-' && localeName[2] != u'_')
        return localeName;
    QString region = localeName.mid(3);
    // "zh-cn" becomes "zh_CN", while the four characters of "zh-Hans" keep their case and give
    // "zh_Hans".
    if (region.size() <= 3)
        region = region.toUpper();
    return localeName.left(2) + u'_' + region;
}

QString shortLocale(const QString& localeName)
{
    if (localeName.size() < 2)
        return localeName;
    return localeName.left(2).toLower();
}

std::optional<QString> verifiedLocale(const QString& localeName,
                                      const std::function<bool(const QString&)>& localeExists)
{
    // The order prefers the most specific name, so the bare language is the last resort.
    for (const QString& candidate :
         {localeName, canonicalizedLocale(localeName), shortLocale(localeName)}) {
        if (localeExists(candidate))
            return candidate;
    }
    return std::nullopt;
}
