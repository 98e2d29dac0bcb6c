#pragma once

#include "app/l10n/ux_locale.h"
#include "app/l10n/ux_localizations.h"

#include <QList>

// Tells the localization scope which locales our tables serve and loads them.
class AppLocalizationDelegate {
  public:
    // The languages "zh" and "en", in this order, without a country.
    static QList<UxLocale> supportedLocales();
    // Only the language counts: every zh_* and en_* locale is supported.
    bool isSupported(const UxLocale& locale) const { return _isSupported(locale); }
    UxLocalizations load(const UxLocale& locale) const { return UxLocalizations::load(locale); }

  private:
    bool _isSupported(const UxLocale& locale) const;
};
