/*
 * Draws an open ring that turns for as long as its loop animation runs. A value change of _turn
 * only asks for a repaint; paintEvent() reads the current value itself.
 */
#include "app/widgets/controls/circular_spinner.h"

#include "app/core/timing/motion.h"
#include "app/widgets/painting/loop_animation.h"

#include <QPainter>

CircularSpinner::CircularSpinner(int diameter, qreal lineWidth, const QColor& color,
                                 QWidget* parent)
    : QWidget(parent), _diameter(diameter), _lineWidth(lineWidth), _color(color),
      _turn(new LoopAnimation(this, Motion::spinnerTurn.milliseconds))
{
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(_turn, &LoopAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void CircularSpinner::setColor(const QColor& color)
{
    _color = color;
    update();
}

void CircularSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(_color, _lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Half the pen's width keeps the stroke inside the widget, and another half pixel leaves room
    // for antialiasing.
    const qreal inset = _lineWidth / 2 + 0.5;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A three-quarter arc, turned by the animation.
    const int start = int(90 * 16 - _turn->value() * 360 * 16);
    // Angles are sixteenths of a degree from three o'clock, and a negative span runs clockwise. A
    // value of 0.25 starts the arc at 0.
    painter.drawArc(ring, start, -270 * 16);
}
