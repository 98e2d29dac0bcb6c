/*
 * Paints a one-line bubble with an icon and can attach it to a control through the dialog host.
 * The widget is larger than the visible box by the shadow's margin on each side. The constructor
 * stores that margin as contents margins, sizeHint() adds it to the box size, and paintEvent()
 * gets the box back from contentsRect().
 */
#include "app/widgets/dialog/styled_tooltip.h"

#include "app/widgets/painting/kit_accessibility.h"

#include "app/core/timing/motion.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/painting/shadow_painter.h"
#include "app/widgets/theme/current_theme.h"

#include <QPainter>

namespace {

constexpr int kHeight = 36;

ShadowPainter::Shadow tooltipShadow()
{
    return {CurrentTheme::tokens().shadow, 25, -10, QPointF(0, 0)};
}

} // namespace

StyledTooltip::StyledTooltip(const QString& message, Icons::Glyph icon, int width, QWidget* parent)
    : QWidget(parent), _message(message), _icon(icon), _width(width)
{
    KitAccessibility::install();
    setObjectName(QStringLiteral("styledTooltip"));
    setAccessibleName(message);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    const int m = ShadowPainter::margin(tooltipShadow());
    setContentsMargins(m, m, m, m);
}

StyledTooltip* StyledTooltip::show(QWidget* control, const QString& message)
{
    // Checked before the tooltip is created, so nothing is left over when there is no host and the
    // result is nullptr.
    DialogHost* host = DialogHost::instance();
    if (!host)
        return nullptr;
    auto* tooltip = new StyledTooltip(message);
    host->attach(tooltip, control, Motion::tooltipUnfold.milliseconds);
    return tooltip;
}

// The width given to the constructor is that of the box alone. With a shadow margin of 20, the
// default 250 by 36 box makes a widget of 290 by 76.
QSize StyledTooltip::sizeHint() const
{
    const int m = ShadowPainter::margin(tooltipShadow());
    return QSize(_width + 2 * m, kHeight + 2 * m);
}

void StyledTooltip::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = contentsRect();
    ShadowPainter::paint(painter, box, 6, tooltipShadow());
    painter.setPen(Qt::NoPen);
    painter.setBrush(t.primary);
    painter.drawRoundedRect(box, 6, 6);
    const int iconSize = 14;
    // The icon sits 12 in from the left and is centred in height. For a box that starts at x 20
    // and is 250 wide, the icon begins at 32, the text at 32 + 14 + 8 = 54, and the text is 270 -
    // 12 - 54 = 204 wide.
    const QPointF iconAt(box.left() + 12, box.center().y() - iconSize / 2.0);
    painter.drawPixmap(iconAt, Icons::pixmap(_icon, t.text, iconSize, devicePixelRatioF()));
    const QRectF text(iconAt.x() + iconSize + 8, box.top(),
                      box.right() - 12 - (iconAt.x() + iconSize + 8), box.height());
    painter.setPen(t.text);
    // The height is fixed at one line, so a message that is too long is cut with an ellipsis and
    // does not wrap.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(_message, Qt::ElideRight, int(text.width())));
}
