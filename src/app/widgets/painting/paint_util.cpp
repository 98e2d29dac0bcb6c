/*
 * Shared helpers for colours, rounded surfaces, short animations and SVG pictures. They keep no
 * state of their own; both animation helpers take their time from the motion entry and start
 * nothing when it scales to zero.
 */
#include "app/widgets/painting/paint_util.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSvgRenderer>
#include <QWidget>

// Alpha is written on the scale of 0 to 255, like the other channels: half-clear black becomes
// rgba(0,0,0,128).
QString PaintUtil::css(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QColor PaintUtil::withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// Alpha is mixed like the colour channels: from alpha 0 to 1 at t 0.25 gives 0.25.
QColor PaintUtil::mix(const QColor& a, const QColor& b, qreal t)
{
    t = std::clamp<qreal>(t, 0, 1);
    return QColor::fromRgbF(
        a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
        a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

void PaintUtil::paintSurface(QWidget& widget, const QColor& color, qreal radius)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(widget.rect(), radius, radius);
}

bool PaintUtil::tween(QVariantAnimation& animation, const Motion::Entry& entry,
                      const QVariant& from, const QVariant& to, bool visible)
{
    // Stopped before the early return as well, or a tween still running would overwrite the end
    // value that the caller sets.
    animation.stop();
    const int duration = entry.scaled();
    if (duration <= 0 || !visible)
        return false;
    animation.setDuration(duration);
    animation.setEasingCurve(entry.curve);
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.start();
    return true;
}

void PaintUtil::fadeIn(QWidget* widget, const Motion::Entry& entry)
{
    const int duration = entry.scaled();
    if (duration <= 0)
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(duration);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // Removing the effect also deletes it, as the widget owns it. With the widget as context, the
    // call is dropped if the widget goes first.
    QObject::connect(fade, &QPropertyAnimation::finished, widget,
                     [widget] { widget->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QPixmap PaintUtil::svgPicture(const QString& path, int width, qreal devicePixelRatio)
{
    QSvgRenderer renderer(path);
    // The height of 10000 is only a loose bound, so the width decides: a 200 x 100 drawing at
    // width 400 becomes 400 x 200.
    const QSize size = renderer.defaultSize().scaled(width, 10000, Qt::KeepAspectRatio);
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
