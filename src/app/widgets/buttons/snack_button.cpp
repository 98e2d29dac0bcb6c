/*
 * Paints one segment of a joined row of icons. cornerRadii() turns the first and last flags into
 * four radii, and paintEvent() builds a single path from them for both the shadow and the fill, so
 * that the two outlines always match.
 */
#include "app/widgets/buttons/snack_button.h"

#include "app/widgets/theme/current_theme.h"

#include <QPainter>
#include <QPainterPath>

SnackButton::SnackButton(Icons::Glyph icon, const QString& tooltip, bool isFirst, bool isLast,
                         QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _first(isFirst), _last(isLast)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QList<int> SnackButton::cornerRadii() const
{
    const int left = _first ? 6 : 0;
    const int right = _last ? 6 : 0;
    // A first segment gives {6, 0, 0, 6}, a last one {0, 6, 6, 0}, and one that is both has all
    // four corners rounded.
    return {left, right, right, left};
}

void SnackButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The lowest 2 px are kept for the shadow, which is the same path moved down by 2: at a height
    // of 52 the body ends at 50 and the shadow at 52.
    const QRectF r = QRectF(rect()).adjusted(0, 0, 0, -2);
    const QList<int> radii = cornerRadii();
    QPainterPath path;
    path.moveTo(r.left() + radii[0], r.top());
    path.lineTo(r.right() - radii[1], r.top());
    // With a radius of 0 this curve starts and ends in the corner itself, which leaves the corner
    // square.
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radii[1]));
    path.lineTo(r.right(), r.bottom() - radii[2]);
    path.quadTo(r.bottomRight(), QPointF(r.right() - radii[2], r.bottom()));
    path.lineTo(r.left() + radii[3], r.bottom());
    path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radii[3]));
    path.lineTo(r.left(), r.top() + radii[0]);
    path.quadTo(r.topLeft(), QPointF(r.left() + radii[0], r.top()));
    // Elevation 2: a soft edge under the segment.
    painter.fillPath(path.translated(0, 2), QColor(0, 0, 0, 40));
    QColor background = t.snackBackground;
    // Pressed is tested first, because a pressed button is usually under the mouse too and would
    // otherwise get the weaker shade.
    if (isDown())
        background = background.darker(110);
    else if (underMouse() || hasFocus())
        background = background.darker(104);
    painter.fillPath(path, background);
    const int size = 16;
    painter.drawPixmap(QPointF((width() - size) / 2.0, (r.height() - size) / 2.0),
                       Icons::pixmap(_icon, t.snackForeground, size, devicePixelRatioF()));
}
