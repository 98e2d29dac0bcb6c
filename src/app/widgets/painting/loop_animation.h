#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

// A looping timeline from 0 to 1 that runs only while its widget shows and
// motion is on; at a motion scale of 0 it stays at its start and costs nothing.
class LoopAnimation : public QObject {
    Q_OBJECT

  public:
    // `roundMs` is one round before scaling; `alternate` plays forward then back.
    LoopAnimation(QWidget* widget, int roundMs, bool alternate = false);

    qreal value() const { return _value; }
    bool isRunning() const;
    void setRoundMs(int roundMs);

  signals:
    void valueChanged(qreal value);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void update();

    QPointer<QWidget> _widget;
    QVariantAnimation _animation;
    int _roundMs;
    qreal _value = 0;
};
