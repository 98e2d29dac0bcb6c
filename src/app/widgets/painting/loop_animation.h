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
    // At most one new value per `ms` (0: every frame of the animation
    // timer). A slow decoration redrawn at the full frame rate under a
    // software renderer costs a good part of a core while the screen idles.
    void setFrameInterval(int ms) { _frameInterval = ms; }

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
    int _frameInterval = 0;
    qint64 _lastFrame = -1;
};
