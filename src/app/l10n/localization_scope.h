#pragma once

#include "app/l10n/app_localization_delegate.h"
#include "app/l10n/qt_standard_translations.h"
#include "app/l10n/ux_locale.h"
#include "app/l10n/ux_localizations.h"

#include <QObject>

// Holds the interface's locale for the views below it: make it a child of the
// root window, and views find it through UxLocalizations::of(this). On a new
// locale it loads our tables and Qt's own translations, then announces the change
// so that views set their texts again.
class LocalizationScope : public QObject {
    Q_OBJECT

  public:
    explicit LocalizationScope(const UxLocale& locale, QObject* parent = nullptr);

    const UxLocale& locale() const { return _locale; }
    const UxLocalizations& localizations() const { return _localizations; }

    // Loads and announces a locale that differs from the current one.
    void setLocale(const UxLocale& locale);

  signals:
    // Emitted after the texts of the new locale are in place.
    void localeChanged(const UxLocale& locale);

  private:
    void load(const UxLocale& locale);

    UxLocale _locale;
    AppLocalizationDelegate _delegate;
    UxLocalizations _localizations;
    QtStandardTranslations _qtTranslations;
};
