#include "app/widgets/painting/loop_animation.h"

#include "app/core/timing/motion.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

LoopAnimation::LoopAnimation(QWidget* widget, int roundMs, bool alternate)
    : QObject(widget), _widget(widget), _roundMs(roundMs)
{
    _animation.setStartValue(0.0);
    if (alternate) {
        _animation.setKeyValueAt(0.5, 1.0);
        _animation.setEndValue(0.0);
    } else {
        _animation.setEndValue(1.0);
    }
    _animation.setLoopCount(-1);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (_frameInterval > 0) {
            // Frames are counted on one clock for every loop, so that loops of
            // one interval move in the same tick and the window redraws once.
            static const QElapsedTimer clock = [] {
                QElapsedTimer timer;
                timer.start();
                return timer;
            }();
            const qint64 frame = clock.elapsed() / _frameInterval;
            if (frame == _lastFrame)
                return;
            _lastFrame = frame;
        }
        _value = v.toReal();
        emit valueChanged(_value);
    });
    widget->installEventFilter(this);
    update();
}

bool LoopAnimation::isRunning() const
{
    return _animation.state() == QAbstractAnimation::Running;
}

void LoopAnimation::setRoundMs(int roundMs)
{
    _roundMs = roundMs;
    _animation.stop();
    update();
}

bool LoopAnimation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _widget && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        update();
    return QObject::eventFilter(watched, event);
}

void LoopAnimation::update()
{
    const int duration = Motion::duration(_roundMs);
    // A minimised window keeps its widgets "visible"; only a spontaneous hide
    // event tells them, and the window's state says why.
    const bool shouldRun =
        _widget && _widget->isVisible() && !_widget->window()->isMinimized() && duration > 0;
    if (shouldRun && _animation.state() == QAbstractAnimation::Paused) {
        _animation.resume();
    } else if (shouldRun && _animation.state() == QAbstractAnimation::Stopped) {
        _animation.setDuration(duration);
        _animation.start();
    } else if (!shouldRun && isRunning()) {
        _animation.pause();
    }
}
