/*
 * Frames a content widget with a heading and a close button, and gives callers static functions to
 * open and close dialogs. The static functions forward to the single DialogHost, which keeps the
 * layers; without a host, closing does nothing and opening discards the view. The frame's own
 * close button goes the same way, through dismissOwn().
 */
#include "app/widgets/dialog/styled_dialog.h"

#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/dialog_title.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

StyledDialog::StyledDialog(const QString& title, QWidget* child, QWidget* parent)
    : StyledDialog(title, child, Frame{}, parent)
{
}

StyledDialog::StyledDialog(const QString& title, QWidget* child, const Frame& frame,
                           QWidget* parent)
    : QWidget(parent), _frame(frame), _title(new DialogTitle(title, this)),
      _close(new HoverIconButton(Icons::Glyph::close, this)), _child(child)
{
    setObjectName(QStringLiteral("styledDialog"));
    setAccessibleName(title);
    setWindowTitle(title);
    _close->setObjectName(QStringLiteral("dialogClose"));
    _close->setTip(UxLocalizations().close());
    // Names this dialog instead of calling dismiss(), which would close whatever layer is on top.
    _close->setOnTap([this] { dismissOwn(this); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(frame.padding);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 16, 0, 16);
    header->addWidget(_title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(_close, 0, Qt::AlignVCenter);
    column->addLayout(header);
    // The child must not be null; from here on the frame owns it. The stretch of 1 below gives it
    // the height that the header leaves over.
    child->setParent(this);
    column->addWidget(child, 1);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

DialogLayer* StyledDialog::show(QWidget* view, const DialogOptions& options)
{
    DialogHost* host = DialogHost::instance();
    if (!host) {
        qWarning("StyledDialog::show without a dialog host");
        // The view was handed over with the call, so it is deleted even on failure. After a
        // nullptr result the caller must not touch it again.
        delete view;
        return nullptr;
    }
    return host->showDialog(view, options);
}

void StyledDialog::dismiss()
{
    if (DialogHost* host = DialogHost::instance())
        host->dismiss();
}

void StyledDialog::dismissOwn(const QWidget* inside)
{
    if (DialogHost* host = DialogHost::instance())
        host->dismissLayerOf(inside);
}

// The heading, accessible name and window title were set together in the constructor and have to
// change together here.
void StyledDialog::setTitle(const QString& title)
{
    _title->setTitle(title);
    setAccessibleName(title);
    setWindowTitle(title);
}

// The content's own preferred size plays no part: with the default Frame the hint is 640 by 480,
// however small the child is.
QSize StyledDialog::sizeHint() const
{
    // As large as the limits allow; the host bounds it by the window.
    return QSize(_frame.width, _frame.height);
}

void StyledDialog::changeEvent(QEvent* event)
{
    // The close tip is the one text the frame looks up itself. The heading came from the caller,
    // who has to pass a translated one to setTitle().
    if (event->type() == QEvent::LanguageChange)
        _close->setTip(UxLocalizations().close());
    QWidget::changeEvent(event);
}

void StyledDialog::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    PaintUtil::paintSurface(*this, t.dialogSurface, t.dialogCornerRadius);
}
