#include "app/widgets/controls/animated_background.h"

#include "app/core/timing/motion.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

using PaintUtil::mix;

namespace {

// 25 pictures a second move it smoothly; under a software renderer the full
// frame rate costs a good part of a core while the screen idles.
constexpr int kFrameMs = 40;

int forwardMs()
{
    return Motion::backgroundGradient.scaled();
}

} // namespace

AnimatedBackground::AnimatedBackground(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("animatedBackground"));
    // Every pixel is painted: whatever lies under it is never drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    _colors = colorsAt(0, CurrentTheme::tokens());
    _frames.setInterval(kFrameMs);
    connect(&_frames, &QTimer::timeout, this, &AnimatedBackground::advance);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, [this] {
        _colors = colorsAt(_seconds, CurrentTheme::tokens());
        update();
    });
}

void AnimatedBackground::addWave(const AnimatedWave& wave)
{
    _waves.append(wave);
    _values.append(wave.valueAt(runningMs()));
    update(waveBand());
}

QPair<QColor, QColor> AnimatedBackground::colorsAt(qreal seconds, const ThemeTokens& t)
{
    const QColor* p = t.backgroundGradient;
    const QColor top = mix(p[0], p[1], seconds / 3.0);
    const QColor bottom = seconds < 3 ? p[2] : mix(p[2], p[3], (seconds - 3) / 2.0);
    return {top, bottom};
}

qreal AnimatedBackground::secondsAt(qint64 ms)
{
    const int leg = forwardMs();
    if (leg <= 0)
        return 0;
    const qint64 at = ms % (2 * qint64(leg));
    const qreal forward = at < leg ? qreal(at) / leg : qreal(2 * leg - at) / leg;
    return forward * Motion::backgroundGradient.milliseconds / 1000.0;
}

bool AnimatedBackground::showsChange(const QPair<QColor, QColor>& from,
                                     const QPair<QColor, QColor>& to)
{
    auto apart = [](const QColor& a, const QColor& b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                         std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
    };
    return std::max(apart(from.first, to.first), apart(from.second, to.second)) >= 2;
}

void AnimatedBackground::setStillAt(qreal seconds)
{
    _seconds = seconds;
    _colors = colorsAt(seconds, CurrentTheme::tokens());
    update();
}

void AnimatedBackground::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateRunning();
}

void AnimatedBackground::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateRunning();
}

void AnimatedBackground::updateRunning()
{
    // A minimised window keeps its widgets "visible"; only a spontaneous hide
    // event tells them, and the window's state says why.
    const bool shouldRun = isVisible() && !window()->isMinimized() && forwardMs() > 0;
    if (shouldRun == _frames.isActive())
        return;
    if (shouldRun) {
        _clock.start();
        _frames.start();
    } else {
        _runBefore = runningMs();
        _clock.invalidate();
        _frames.stop();
    }
}

qint64 AnimatedBackground::runningMs() const
{
    return _runBefore + (_clock.isValid() ? _clock.elapsed() : 0);
}

QRect AnimatedBackground::waveBand() const
{
    int top = height();
    for (const AnimatedWave& wave : _waves)
        top = std::min(top, height() - int(wave.height()) + wave.clearRows());
    return QRect(0, top, width(), height() - top);
}

void AnimatedBackground::advance()
{
    const qint64 ms = runningMs();
    for (qsizetype i = 0; i < _waves.size(); ++i)
        _values[i] = _waves[i].valueAt(ms);
    _seconds = secondsAt(ms);
    const auto colors = colorsAt(_seconds, CurrentTheme::tokens());
    if (showsChange(_colors, colors)) {
        _colors = colors;
        update();
    } else {
        // The rest of the gradient stays as it is: the band is painted with
        // the same colours, so no seam shows where it ends.
        update(waveBand());
    }
}

void AnimatedBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, _colors.first);
    gradient.setColorAt(1, _colors.second);
    painter.fillRect(rect(), gradient);
    for (qsizetype i = 0; i < _waves.size(); ++i) {
        const int h = int(_waves[i].height());
        painter.save();
        painter.translate(0, height() - h);
        CurvePainter::paint(painter, QSizeF(width(), h), _values[i]);
        painter.restore();
    }
}
