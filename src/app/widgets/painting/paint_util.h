#pragma once

#include "app/core/timing/motion.h"

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QVariantAnimation>

class QWidget;

// Small pieces that the kit's painters and style sheets share.
namespace PaintUtil {

// "rgba(r,g,b,a)" for a style sheet.
QString css(const QColor& color);
QColor withAlpha(QColor color, int alpha);
// The colour t of the way from a to b (t clamped to 0..1).
QColor mix(const QColor& a, const QColor& b, qreal t);
// Fills the widget with a rounded rectangle of the colour: the surface of a
// dialog or card.
void paintSurface(QWidget& widget, const QColor& color, qreal radius);
// A picture of the interface (an SVG resource) scaled to `width`.
QPixmap svgPicture(const QString& path, int width, qreal devicePixelRatio);
// Starts a tween of the motion table from one value to another. Returns
// false, having started nothing, when motion is off or the widget hidden: the
// caller then sets the end value at once.
bool tween(QVariantAnimation& animation, const Motion::Entry& entry, const QVariant& from,
           const QVariant& to, bool visible);
// Fades the widget in from clear over the entry's time; nothing when motion is
// off. The opacity effect goes once it stands, so nothing is drawn through it
// afterwards.
void fadeIn(QWidget* widget, const Motion::Entry& entry);

} // namespace PaintUtil
