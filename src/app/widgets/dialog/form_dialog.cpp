/*
 * Builds a small form window: an optional heading, the caller's form at a fixed width, and a row
 * with cancel and confirm. Cancel closes the layer that holds the dialog, while confirm, pressed
 * by mouse or by Enter, hands its button to the caller's submit action as long as the dialog still
 * counts as open. Button captions are read again when the language changes, and the surface colour
 * at every paint.
 */
#include "app/widgets/dialog/form_dialog.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/loading_text_button.h"
#include "app/widgets/buttons/text_button.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/dialog_title.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

bool isOpen(const QWidget* dialog)
{
    // Shown outside a host, as in the gallery, it counts as open.
    DialogHost* host = DialogHost::instance();
    return !host || host->isOpen(dialog);
}

} // namespace

FormDialog::FormDialog(const QString& title, QWidget* form, int width, Submit onSubmit,
                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("formDialog"));
    setAccessibleName(title);
    setWindowTitle(title);
    const UxLocalizations l10n;
    const ThemeTokens& t = CurrentTheme::tokens();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    // With an empty title _title stays null, so heading() returns null as well.
    if (!title.isEmpty()) {
        _title = new DialogTitle(title, this);
        auto* heading = new QHBoxLayout;
        heading->setContentsMargins(24, 16, 24, 0);
        heading->addWidget(_title);
        heading->addStretch(1);
        column->addLayout(heading);
    }
    auto* content = new QVBoxLayout;
    content->setContentsMargins(24, 24, 24, 24);
    // The dialog becomes the form's parent here, so the form must not be null and is deleted along
    // with the dialog.
    form->setParent(this);
    form->setFixedWidth(width);
    content->addWidget(form);
    column->addLayout(content);

    auto* cancel = _cancel = new TextButton(l10n.cancel(), t.mutedButtonText, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, [this] { StyledDialog::dismissOwn(this); });
    _confirm = new LoadingTextButton(
        l10n.confirm(),
        [this, onSubmit = std::move(onSubmit)](LoadingTextButton* button) {
            // A press that lands while the dialog closes submits nothing.
            if (onSubmit && isOpen(this))
                onSubmit(button);
        },
        this);
    _confirm->setObjectName(QStringLiteral("confirmButton"));
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(_confirm);
    column->addLayout(buttons);
    // QWidget::update is overloaded; qOverload picks the one without arguments. The repaint then
    // fetches the new tokens in paintEvent().
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void FormDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        const UxLocalizations l10n;
        _cancel->setText(l10n.cancel());
        _confirm->setCaption(l10n.confirm());
    }
    QWidget::changeEvent(event);
}

void FormDialog::keyPressEvent(QKeyEvent* event)
{
    // A field that uses Enter itself (a multi-line text, a switch) accepts the
    // key before it gets here; a line edit lets it through.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier, which is masked out so that both keys work.
    // Ctrl+Enter or Shift+Enter keeps its modifier and goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        // The key is already accepted, so while confirm is disabled or hidden Enter does nothing
        // and does not travel on to a parent widget.
        if (_confirm->isEnabled() && _confirm->isVisible())
            _confirm->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormDialog::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    PaintUtil::paintSurface(*this, t.dialogSurface, t.cardCornerRadius);
}
