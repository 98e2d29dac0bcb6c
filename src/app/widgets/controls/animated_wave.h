#pragma once

#include <QPainterPath>
#include <QWidget>

class LoopAnimation;

// The wave's curve for a phase: a filled band whose top edge is one
// quadratic curve between points on three phases of a sine.
namespace CurvePainter {
QPainterPath path(const QSizeF& size, qreal value);
void paint(QPainter& painter, const QSizeF& size, qreal value);
} // namespace CurvePainter

// A translucent wave that rolls along the bottom of the animated background.
class AnimatedWave : public QWidget {
    Q_OBJECT

  public:
    AnimatedWave(qreal height, qreal speed, qreal offset, QWidget* parent = nullptr);

    // One round of the phase at a speed, in milliseconds before the motion scale.
    static int roundMs(qreal speed);
    QSize sizeHint() const override { return {200, int(_height)}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    qreal _height;
    qreal _offset;
    LoopAnimation* _loop;
};
