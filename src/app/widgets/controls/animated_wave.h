#pragma once

#include <QPainterPath>

class QPainter;

// The wave's curve for a phase: a filled band whose top edge is one
// quadratic curve between points on three phases of a sine.
namespace CurvePainter {
QPainterPath path(const QSizeF& size, qreal value);
void paint(QPainter& painter, const QSizeF& size, qreal value);
} // namespace CurvePainter

// A translucent wave that rolls along the bottom of the animated background,
// which paints it: one widget and one paint pass for the gradient and all of
// its waves.
class AnimatedWave {
  public:
    AnimatedWave(qreal height, qreal speed, qreal offset);

    // One round of the phase at a speed, in milliseconds before the motion scale.
    static int roundMs(qreal speed);
    qreal height() const { return _height; }
    // The phase `ms` of running time after the start, offset included.
    qreal valueAt(qint64 ms) const;
    // The rows from the top of the wave that its curve never reaches.
    int clearRows() const;

  private:
    qreal _height;
    qreal _speed;
    qreal _offset;
};
