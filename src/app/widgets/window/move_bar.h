#pragma once

#include <QPoint>
#include <QWidget>

// An empty stretch of the title row that moves the window: the move starts
// only once the pointer has travelled past the drag threshold, so that a
// double click (which maximises the window, or restores a maximised one)
// is never taken for the start of a move.
class MoveBar : public QWidget {
    Q_OBJECT
  public:
    explicit MoveBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {32, 32}; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool _pressed = false;
    QPoint _pressGlobal;
};
