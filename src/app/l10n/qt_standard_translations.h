#pragma once

#include "app/l10n/ux_locale.h"

#include <QTranslator>

// Qt's own texts for its standard controls (dialog buttons, context menus of text
// fields). Our tables hold none of them, so in Chinese Qt's translation is
// installed beside them; in any other language Qt's built-in English stays.
class QtStandardTranslations {
  public:
    // Installs the Chinese translation for a locale of language "zh" and removes it
    // for any other. False when the translation is wanted but cannot be read.
    bool load(const UxLocale& locale);
    bool isInstalled() const { return _installed; }

  private:
    QTranslator _translator;
    bool _installed = false;
};
