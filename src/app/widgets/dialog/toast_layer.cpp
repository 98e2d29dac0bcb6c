/*
 * Shows queued toasts one after another near the top of the window. The first message starts a
 * chain of timers: showNext() displays an entry, fadeOut() removes it after its time, and after a
 * short gap showNext() runs again until the queue is empty. The _busy flag stays set for the whole
 * chain, so messages that arrive meanwhile join the queue and do not start a second one. Fading in
 * and out share the one _fade animation.
 */
#include "app/widgets/dialog/toast_layer.h"

#include "app/core/timing/delays.h"
#include "app/core/timing/motion.h"
#include "app/widgets/dialog/styled_toast.h"

#include <QTimer>

namespace {
constexpr int kMarginTop = 50;
} // namespace

ToastLayer::ToastLayer(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("toastLayer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(window->rect());
    connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (_current)
            _current->setOpacity(v.toReal());
    });
}

void ToastLayer::enqueue(const QString& message, ToastType type, int visibleMs)
{
    _queue.enqueue({message, type, visibleMs});
    if (!_busy) {
        _busy = true;
        // Shown from the event loop, so that a burst of calls queues in order.
        QTimer::singleShot(0, this, &ToastLayer::showNext);
    }
}

void ToastLayer::showNext()
{
    // Reached after the last toast's gap. Clearing _busy lets the next enqueue() start the chain
    // again.
    if (_queue.isEmpty()) {
        _busy = false;
        hide();
        return;
    }
    const Entry entry = _queue.dequeue();
    _current = new StyledToast(entry.message, entry.type, this);
    show();
    raise();
    place();
    _current->show();
    emit shown(entry.message, entry.type);

    const int fadeIn = Motion::toastFade.scaled();
    if (fadeIn > 0) {
        _fade.stop();
        _fade.setDuration(fadeIn);
        _fade.setStartValue(0.0);
        _fade.setEndValue(1.0);
        // Set before the fade starts, so the toast is not seen at full strength first.
        _current->setOpacity(0);
        _fade.start();
    }
    // The time shown counts from the showing, the fade-in included.
    QTimer::singleShot(Delays::scaled(entry.visibleMs), this, &ToastLayer::fadeOut);
}

void ToastLayer::fadeOut()
{
    // Both ways out of this method end here, with a fade or without one, so the chain goes on in
    // either case.
    auto finish = [this] {
        delete _current;
        QTimer::singleShot(Delays::scaled(Delays::toastGapMs), this, &ToastLayer::showNext);
    };
    const int duration = Motion::toastFade.scaled();
    if (duration <= 0 || !_current) {
        finish();
        return;
    }
    // A fade-in may still be running if the visible time is short. Stopping it before its end
    // emits no finished().
    _fade.stop();
    _fade.setDuration(duration);
    _fade.setStartValue(1.0);
    _fade.setEndValue(0.0);
    // Serves as the context of the connection, which ends when it is deleted. If the connection
    // stayed, the end of the next toast's fade-in on the same _fade would run finish() and delete
    // that toast.
    QObject* once = new QObject(this);
    connect(&_fade, &QVariantAnimation::finished, once, [once, finish] {
        once->deleteLater();
        finish();
    });
    _fade.start();
}

void ToastLayer::place()
{
    if (!_current)
        return;
    const QSize size = _current->sizeHint();
    const QMargins m = StyledToast::shadowMargins();
    // The top shadow margin is taken off so that the card's edge, not its shadow, lies kMarginTop
    // below the window's top. In a layer 800 wide, a toast 300 wide starts at x 250.
    _current->setGeometry(QRect(QPoint((width() - size.width()) / 2, kMarginTop - m.top()), size));
}

void ToastLayer::resizeEvent(QResizeEvent*)
{
    place();
}
