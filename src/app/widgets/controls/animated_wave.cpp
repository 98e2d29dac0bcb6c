#include "app/widgets/controls/animated_wave.h"

#include "app/core/timing/motion.h"
#include "app/widgets/painting/loop_animation.h"

#include <QPainter>

#include <cmath>
#include <numbers>

QPainterPath CurvePainter::path(const QSizeF& size, qreal v)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal pi = std::numbers::pi;
    QPainterPath path;
    path.moveTo(0, h * (0.5 + 0.4 * std::sin(v)));
    path.quadTo(w / 2, h * (0.5 + 0.4 * std::sin(v + pi / 2)), w,
                h * (0.5 + 0.4 * std::sin(v + pi)));
    path.lineTo(w, h);
    path.lineTo(0, h);
    path.closeSubpath();
    return path;
}

void CurvePainter::paint(QPainter& painter, const QSizeF& size, qreal value)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(size, value), QColor(255, 255, 255, 60));
}

AnimatedWave::AnimatedWave(qreal height, qreal speed, qreal offset, QWidget* parent)
    : QWidget(parent), _height(height), _offset(offset),
      _loop(new LoopAnimation(this, roundMs(speed)))
{
    setObjectName(QStringLiteral("animatedWave"));
    // 25 pictures a second move it smoothly; the background and its waves
    // share the interval, so they redraw together.
    _loop->setFrameInterval(40);
    setFixedHeight(int(height));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(_loop, &LoopAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

int AnimatedWave::roundMs(qreal speed)
{
    return int(std::lround(Motion::waveRound.milliseconds / speed));
}

void AnimatedWave::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CurvePainter::paint(painter, size(), _loop->value() * 2 * std::numbers::pi + _offset);
}
