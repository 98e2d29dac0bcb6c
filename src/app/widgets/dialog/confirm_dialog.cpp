/*
 * Asks a question with a cancel and a confirm button and closes its own dialog layer on either
 * answer. Only confirm runs the given action, and it does so before the layer is dismissed. Both
 * buttons set _answered, which turns away any later confirm.
 */
#include "app/widgets/dialog/confirm_dialog.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/text_button.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString& message, std::function<void()> onConfirm,
                             QWidget* parent)
    : QWidget(parent), _onConfirm(std::move(onConfirm))
{
    setObjectName(QStringLiteral("confirmDialog"));
    setAccessibleName(message);
    const ThemeTokens& t = CurrentTheme::tokens();
    const UxLocalizations l10n;

    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("confirmMessage"));
    text->setWordWrap(true);
    const int natural = text->fontMetrics().horizontalAdvance(message) + 4;
    // A message 100 pixels wide gives 104 and is widened to 232; one of 600 gives 604, is held to
    // 432 and wraps.
    text->setFixedWidth(std::clamp(natural, 232, 432));

    auto* cancel = _cancel = new TextButton(l10n.cancel(), t.mutedButtonText, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* confirm = _confirm = new TextButton(l10n.confirm(), t.accent, this);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Set before closing, so a click on confirm while the dialog goes away no longer runs the
        // action.
        _answered = true;
        StyledDialog::dismissOwn(this);
    });
    connect(confirm, &QPushButton::clicked, this, &ConfirmDialog::confirm);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(24, 36, 24, 36);
    body->addWidget(text);
    column->addLayout(body);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void ConfirmDialog::confirm()
{
    // The second click of a double click lands while the dialog closes.
    if (_answered)
        return;
    // Set before the action runs, so a second press that arrives during it is turned away as well.
    _answered = true;
    if (_onConfirm)
        runGuarded("ConfirmDialog.onConfirm", _onConfirm);
    // Its own layer: the action may have opened another one above it.
    StyledDialog::dismissOwn(this);
}

void ConfirmDialog::retranslate()
{
    // Only the button captions are looked up again; the message stays as the caller passed it.
    const UxLocalizations l10n;
    _cancel->setText(l10n.cancel());
    _confirm->setText(l10n.confirm());
}

void ConfirmDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ConfirmDialog::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    PaintUtil::paintSurface(*this, t.surface, t.cardCornerRadius);
}
