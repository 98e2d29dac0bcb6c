#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;

// Soft drop shadows of cards, toasts and menus, painted from one blurred
// pixmap per shape that is kept for reuse (never through graphics effects,
// which cannot be nested and redraw the whole subtree).
namespace ShadowPainter {

struct Shadow {
    QColor color;
    qreal blur = 10;
    qreal spread = 0;
    QPointF offset;
};

// The margin around a card that its shadow may reach.
int margin(const Shadow& shadow);
void paint(QPainter& painter, const QRectF& card, qreal radius, const Shadow& shadow);

} // namespace ShadowPainter
