#include "app/widgets/controls/animated_background.h"

#include "app/core/timing/motion.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

using PaintUtil::mix;

namespace {

// Ten pictures a second: the waves roll slowly (a round takes five seconds
// or more), and each picture costs the window's whole repaint and flush
// whatever little changed, so under a software renderer a higher rate costs
// more of a core than the screen is worth while it idles.
constexpr int kFrameMs = 100;

int forwardMs()
{
    return Motion::backgroundGradient.scaled();
}

// The strips of the window that a wave's edge crosses, in columns this wide:
// between two pictures only the pixels between its old and its new edge
// change, a few rows of each column, not the whole band.
constexpr int kColumnPx = 64;

// The lowest and highest row of a wave's edge over [x0, x1] of a width `w`:
// the edge is a quadratic curve whose x grows evenly with its parameter.
std::pair<qreal, qreal> edgeRows(qreal w, qreal h, qreal value, qreal x0, qreal x1)
{
    const qreal pi = std::numbers::pi;
    const qreal a = h * (0.5 + 0.4 * std::sin(value));
    const qreal b = h * (0.5 + 0.4 * std::sin(value + pi / 2));
    const qreal c = h * (0.5 + 0.4 * std::sin(value + pi));
    auto y = [&](qreal t) { return (1 - t) * (1 - t) * a + 2 * t * (1 - t) * b + t * t * c; };
    const qreal t0 = x0 / w;
    const qreal t1 = x1 / w;
    qreal low = std::min(y(t0), y(t1));
    qreal high = std::max(y(t0), y(t1));
    const qreal bend = a - 2 * b + c;
    if (bend != 0) {
        const qreal vertex = (a - b) / bend;
        if (vertex > t0 && vertex < t1) {
            low = std::min(low, y(vertex));
            high = std::max(high, y(vertex));
        }
    }
    return {low, high};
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
    const QList<qreal> before = _values;
    for (qsizetype i = 0; i < _waves.size(); ++i)
        _values[i] = _waves[i].valueAt(ms);
    _seconds = secondsAt(ms);
    const auto colors = colorsAt(_seconds, CurrentTheme::tokens());
    if (showsChange(_colors, colors)) {
        _colors = colors;
        update();
    } else {
        // The rest stays as it is: what is repainted is painted with the
        // same colours, so no seam shows where it ends.
        update(changedStrips(before));
    }
}

QRegion AnimatedBackground::changedStrips(const QList<qreal>& before) const
{
    return changedStrips(size(), _waves, before, _values) & waveBand();
}

QRegion AnimatedBackground::changedStrips(const QSize& size, const QList<AnimatedWave>& waves,
                                          const QList<qreal>& before, const QList<qreal>& after)
{
    QRegion strips;
    const qreal w = size.width();
    for (qsizetype i = 0; i < waves.size() && i < before.size() && i < after.size(); ++i) {
        const qreal h = waves[i].height();
        const int top = size.height() - int(h);
        for (int x = 0; x < size.width(); x += kColumnPx) {
            const qreal x1 = std::min<qreal>(x + kColumnPx, w);
            const auto [oldLow, oldHigh] = edgeRows(w, h, before[i], x, x1);
            const auto [newLow, newHigh] = edgeRows(w, h, after[i], x, x1);
            // Two rows more each way for the antialiased edge.
            const int low = int(std::floor(std::min(oldLow, newLow))) - 2;
            const int high = int(std::ceil(std::max(oldHigh, newHigh))) + 2;
            strips += QRect(x, top + low, int(x1) - x, high - low + 1);
        }
    }
    return strips;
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
