#include "app/l10n/localization_scope.h"

LocalizationScope::LocalizationScope(const UxLocale& locale, QObject* parent)
    : QObject(parent), _locale(locale)
{
    load(locale);
}

void LocalizationScope::setLocale(const UxLocale& locale)
{
    if (locale == _locale)
        return;
    _locale = locale;
    load(locale);
    emit localeChanged(locale);
}

void LocalizationScope::load(const UxLocale& locale)
{
    // A locale our tables do not serve leaves the current texts as they are.
    if (_delegate.isSupported(locale))
        _localizations = _delegate.load(locale);
    _qtTranslations.load(locale);
}
