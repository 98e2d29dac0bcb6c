/*
 * Installs or removes Qt's Chinese translator to match the locale's language, with `_installed`
 * recording the state so that repeated calls neither install nor remove it twice.
 */
#include "app/l10n/qt_standard_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QtDebug>

bool QtStandardTranslations::load(const UxLocale& locale)
{
    if (locale.languageCode != u"zh") {
        if (_installed)
            QCoreApplication::removeTranslator(&_translator);
        _installed = false;
        return true;
    }
    if (_installed)
        return true;
    // Removing the translator does not unload it, so a return to "zh" skips the file.
    if (_translator.isEmpty() &&
        !_translator.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Chinese translation (qtbase_zh_CN) was not found in %s",
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        return false;
    }
    _installed = QCoreApplication::installTranslator(&_translator);
    return _installed;
}
