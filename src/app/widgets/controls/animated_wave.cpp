#include "app/widgets/controls/animated_wave.h"

#include "app/core/timing/motion.h"

#include <QLinearGradient>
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
    // One colour, but given as a gradient: the raster engine blends a
    // translucent solid colour on its thread pool, waking it on every
    // picture, while a gradient's spans are blended here, in a quarter of
    // the time.
    const QColor white(255, 255, 255, 60);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, white);
    fill.setColorAt(1, white);
    painter.fillPath(path(size, value), fill);
}

AnimatedWave::AnimatedWave(qreal height, qreal speed, qreal offset)
    : _height(height), _speed(speed), _offset(offset)
{
}

int AnimatedWave::roundMs(qreal speed)
{
    return int(std::lround(Motion::waveRound.milliseconds / speed));
}

qreal AnimatedWave::valueAt(qint64 ms) const
{
    const int round = Motion::duration(roundMs(_speed));
    const qreal turn = round > 0 ? qreal(ms % round) / round : 0;
    return turn * 2 * std::numbers::pi + _offset;
}

int AnimatedWave::clearRows() const
{
    // The curve and its control point stay within a tenth of the height of
    // the top; one row less for the antialiased edge.
    return std::max(0, int(std::floor(_height * 0.1)) - 1);
}
