#include "app/widgets/controls/animated_background.h"

#include "app/core/timing/motion.h"
#include "app/widgets/painting/loop_animation.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QLinearGradient>
#include <QPainter>

using PaintUtil::mix;

AnimatedBackground::AnimatedBackground(QWidget* parent)
    : QWidget(parent),
      _loop(new LoopAnimation(this, 2 * Motion::backgroundGradient.milliseconds, true))
{
    setObjectName(QStringLiteral("animatedBackground"));
    // 25 pictures a second move it smoothly; the background and its waves
    // share the interval, so they redraw together.
    _loop->setFrameInterval(40);
    connect(_loop, &LoopAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QPair<QColor, QColor> AnimatedBackground::colorsAt(qreal seconds, const ThemeTokens& t)
{
    const QColor* p = t.backgroundGradient;
    const QColor top = mix(p[0], p[1], seconds / 3.0);
    const QColor bottom = seconds < 3 ? p[2] : mix(p[2], p[3], (seconds - 3) / 2.0);
    return {top, bottom};
}

void AnimatedBackground::setStillAt(qreal seconds)
{
    _still = seconds;
    update();
}

void AnimatedBackground::paintEvent(QPaintEvent*)
{
    const qreal seconds = _loop->isRunning() ? _loop->value() * 5.0 : _still;
    const auto [top, bottom] = colorsAt(seconds, CurrentTheme::tokens());
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(rect(), gradient);
}
