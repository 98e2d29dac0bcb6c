/*
 * Shows the terms of service and the privacy policy as styled dialogs around a read-only text
 * view. The locale is looked up while the dialog is built, and one of the two language texts goes
 * through browser() into the frame. An open dialog therefore keeps its language until a new one is
 * made.
 */
#include "app/widgets/dialog/legal_dialogs.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/dialog/legal_texts.h"
#include "app/widgets/theme/current_theme.h"

#include <QTextBrowser>

namespace {

QTextBrowser* browser(const QString& html)
{
    auto* view = new QTextBrowser;
    view->setObjectName(QStringLiteral("legalText"));
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    // Has to come before setHtml(): a default style sheet does not affect content already in the
    // document.
    view->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; } h2 { font-size: 18px; } h3 { font-size: 15px; }")
            .arg(CurrentTheme::tokens().accent.name()));
    view->setHtml(html);
    return view;
}

} // namespace

bool LegalTextDialog::showsChinese()
{
    // The comparison is exact, so zh_TW, for example, gets the English text.
    const QString locale = UxLocalizations::currentLocaleName();
    return locale.isEmpty() || locale == QLatin1String("zh_CN");
}

LegalTextDialog::LegalTextDialog(const QString& title, const QString& chinese,
                                 const QString& english, QWidget* parent)
    : StyledDialog(title, browser(showsChinese() ? chinese : english), parent)
{
}

TOSDialog::TOSDialog(QWidget* parent)
    : LegalTextDialog(UxLocalizations().termsOfService(), LegalTexts::termsZh(),
                      LegalTexts::termsEn(), parent)
{
    setObjectName(QStringLiteral("tosDialog"));
}

PrivacyDialog::PrivacyDialog(QWidget* parent)
    : LegalTextDialog(UxLocalizations().privacy(), LegalTexts::privacyZh(), LegalTexts::privacyEn(),
                      parent)
{
    setObjectName(QStringLiteral("privacyDialog"));
}
