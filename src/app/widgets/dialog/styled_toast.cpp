/*
 * Measures and paints one toast card, and passes new messages to the host through a few static
 * calls. Size and painting depend on each other: sizeHint() adds padding and shadow margins around
 * the measured text, and paintEvent() takes the same amounts off again. Opacity is set from
 * outside and applied by the painter, so each change asks for a repaint.
 */
#include "app/widgets/dialog/styled_toast.h"

#include "app/widgets/painting/kit_accessibility.h"

#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/painting/shadow_painter.h"
#include "app/widgets/theme/current_theme.h"

#include <QPainter>

namespace {

constexpr int kPaddingX = 25;
constexpr int kPaddingY = 10;
constexpr int kRadius = 12;

// Used for the margins as well as for painting, so the space reserved always fits the shadow
// drawn. The colour is read at each call and follows the theme.
ShadowPainter::Shadow toastShadow()
{
    return {CurrentTheme::tokens().shadow, 10, -15, QPointF(10, 10)};
}

// Without a host the message is dropped silently.
void queue(const QString& message, ToastType type, int visibleMs = Delays::toastVisibleMs)
{
    if (DialogHost* host = DialogHost::instance())
        host->showToast(message, type, visibleMs);
}

} // namespace

StyledToast::StyledToast(const QString& message, ToastType type, QWidget* parent)
    : QWidget(parent), _message(message), _type(type)
{
    KitAccessibility::install();
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(message);
    // Clicks on the toast reach whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = font();
    // The size is set before anything is measured, because textSize() works with this widget's
    // font metrics. It is read once, when the toast is made.
    f.setPixelSize(CurrentTheme::tokens().textSize);
    setFont(f);
}

void StyledToast::success(const QString& message)
{
    queue(message, ToastType::success);
}

void StyledToast::fail(const QString& message, int visibleMs)
{
    queue(message, ToastType::fail, visibleMs);
}

void StyledToast::info(const QString& message, int visibleMs)
{
    queue(message, ToastType::info, visibleMs);
}

void StyledToast::notify(ToastType type, const QString& message)
{
    queue(message, type);
}

void StyledToast::setOpacity(qreal opacity)
{
    _opacity = opacity;
    update();
}

QMargins StyledToast::shadowMargins()
{
    const int m = ShadowPainter::margin(toastShadow());
    return QMargins(m, m, m, m);
}

QSize StyledToast::textSize(int maxWidth) const
{
    // The height of 10000 leaves the wrapping to the width alone. The flags are the same as in
    // paintEvent(), so lines break where they were measured.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, maxWidth, 10000),
                                               Qt::TextWordWrap | Qt::AlignCenter, _message);
    // An empty message still gets the height of one line.
    return QSize(r.width(), std::max(r.height(), fontMetrics().height()));
}

QSize StyledToast::sizeHint() const
{
    const QMargins m = shadowMargins();
    // The widest text that fits the parent. With a parent 800 wide and shadow margins of 20 on
    // either side it is 800 - 60 - 50 - 40 = 650. In a very narrow parent the floor of 40 keeps
    // the width from reaching zero or below.
    const int maxText =
        parentWidget()
            ? std::max(40, parentWidget()->width() - 60 - 2 * kPaddingX - m.left() - m.right())
            : 600;
    const QSize text = textSize(maxText);
    return QSize(text.width() + 2 * kPaddingX, text.height() + 2 * kPaddingY).grownBy(m);
}

void StyledToast::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setOpacity(_opacity);
    painter.setRenderHint(QPainter::Antialiasing);
    // The widget's rectangle includes the shadow's space; without it the card itself remains.
    const QRectF card = QRectF(rect()).marginsRemoved(shadowMargins());
    // The shadow goes first so that the card covers its inner part.
    ShadowPainter::paint(painter, card, kRadius, toastShadow());
    const QColor background = _type == ToastType::success ? t.toastSuccess
                              : _type == ToastType::fail  ? t.toastFail
                                                          : t.toastInfo;
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(card, kRadius, kRadius);
    painter.setPen(Qt::white);
    painter.drawText(card.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY),
                     Qt::TextWordWrap | Qt::AlignCenter, _message);
}
