#pragma once

#include <QColor>
#include <QWidget>

class LoopAnimation;

// A turning ring: the spinner of the loading card, the loading indicator and
// the busy buttons.
class CircularSpinner : public QWidget {
    Q_OBJECT

  public:
    CircularSpinner(int diameter, qreal lineWidth, const QColor& color, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QSize sizeHint() const override { return {_diameter, _diameter}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int _diameter;
    qreal _lineWidth;
    QColor _color;
    LoopAnimation* _turn;
};
