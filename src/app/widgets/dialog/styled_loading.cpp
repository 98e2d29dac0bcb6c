/*
 * Draws the loading card, a spinner above a line of text, and offers static calls that show or
 * close the host's loading layer. The static calls do nothing without a host. A card keeps the
 * message it was given apart from the text on its label, so that the default wording can follow a
 * change of language.
 */
#include "app/widgets/dialog/styled_loading.h"

#include "app/widgets/painting/kit_accessibility.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/circular_spinner.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

StyledLoading::StyledLoading(const QString& message, QWidget* parent)
    : QWidget(parent), _message(message), _label(new QLabel(this))
{
    KitAccessibility::install();
    setObjectName(QStringLiteral("loadingCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 20);
    layout->setSpacing(20);
    // Spinner and text are white in every theme; the card's background alone comes from the
    // tokens.
    layout->addWidget(new CircularSpinner(36, 3, Qt::white, this), 0, Qt::AlignHCenter);
    _label->setObjectName(QStringLiteral("loadingText"));
    _label->setStyleSheet(QStringLiteral("color: white;"));
    _label->setAlignment(Qt::AlignCenter);
    layout->addWidget(_label, 0, Qt::AlignHCenter);
    retranslate();
}

void StyledLoading::show(const QString& msg)
{
    if (DialogHost* host = DialogHost::instance())
        host->showLoading(msg);
}

void StyledLoading::showNow(const QString& msg)
{
    if (DialogHost* host = DialogHost::instance())
        host->showLoadingNow(msg);
}

void StyledLoading::dismiss()
{
    if (DialogHost* host = DialogHost::instance())
        host->dismissLoading();
}

// Returns what is on the label, so a card made without a message reports the default wording and
// not an empty string.
QString StyledLoading::text() const
{
    return _label->text();
}

void StyledLoading::retranslate()
{
    // An empty _message stays empty as the mark for the default text, which is looked up anew each
    // time. A caller's own message is put back unchanged, in whatever language it was written.
    _label->setText(_message.isEmpty() ? UxLocalizations().loadingText() : _message);
    setAccessibleName(_label->text());
}

void StyledLoading::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void StyledLoading::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    PaintUtil::paintSurface(*this, t.loadingCard, t.cardCornerRadius);
}
