/*
 * Covers the window with a shade and centres a loading card on it. Showing the layer builds a new
 * card for the message, fits the layer to its parent, and either jumps to full strength or fades
 * there. The value _progress, from 0 to 1, drives both the shade's alpha and the card's opacity
 * effect, and it survives between calls so that a fade can go on from where it stands.
 */
#include "app/widgets/dialog/loading_layer.h"

#include "app/core/timing/motion.h"
#include "app/widgets/theme/current_theme.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>

LoadingLayer::LoadingLayer(QWidget* window, std::function<QWidget*(const QString&)> builder)
    : QWidget(window), _builder(std::move(builder))
{
    setObjectName(QStringLiteral("loadingLayer"));
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
    connect(&_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setProgress(v.toReal()); });
    connect(&_animation, &QVariantAnimation::finished, this, [this] {
        // Once the fade is complete the card needs no opacity effect and is painted directly
        // again.
        if (_progress <= 0)
            hide();
        else if (_card)
            _card->setGraphicsEffect(nullptr);
    });
}

void LoadingLayer::appear(const QString& message, bool fade)
{
    setMessage(message);
    setGeometry(parentWidget()->rect());
    show();
    raise();
    const int duration = fade ? Motion::loadingFade.scaled() : 0;
    if (duration <= 0) {
        _animation.stop();
        if (_card)
            _card->setGraphicsEffect(nullptr);
        setProgress(1);
        return;
    }
    // setMessage() has just made a new card, so the effect is attached afresh; the card owns it.
    _card->setGraphicsEffect(new QGraphicsOpacityEffect(_card));
    _animation.stop();
    _animation.setDuration(duration);
    _animation.setEasingCurve(Motion::loadingFade.curve);
    // Starting from the present value avoids a jump: a layer shown again at 0.4 goes from 0.4 to
    // 1, not back to 0.
    _animation.setStartValue(_progress);
    _animation.setEndValue(1.0);
    _animation.start();
}

void LoadingLayer::setMessage(const QString& message)
{
    // Each message gets a new card, so a pointer taken earlier from card() is no longer valid. The
    // builder must return a widget, since the result is used unchecked.
    delete _card;
    _card = _builder(message);
    _card->setParent(this);
    _card->show();
    setAccessibleName(_card->accessibleName());
    place();
}

void LoadingLayer::disappear()
{
    // Gone at once for input; the fade is only for the eye.
    _animation.stop();
    // Back to 0, so that the next appear() fades in from nothing.
    setProgress(0);
    hide();
}

void LoadingLayer::setProgress(qreal progress)
{
    _progress = progress;
    if (_card) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(_card->graphicsEffect()))
            effect->setOpacity(progress);
    }
    update();
}

void LoadingLayer::place()
{
    if (!_card)
        return;
    // The card gets its preferred size, cut to the layer if that is smaller. A 200 by 100 card in
    // a 400 by 300 layer lands at (100, 100).
    const QSize size = _card->sizeHint().boundedTo(this->size());
    _card->setGeometry(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

void LoadingLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor shade = CurrentTheme::tokens().dialogShade;
    // Scales the theme's own alpha: a shade of 0.5 at half progress is painted with 0.25.
    shade.setAlphaF(shade.alphaF() * _progress);
    painter.fillRect(rect(), shade);
}

void LoadingLayer::resizeEvent(QResizeEvent*)
{
    place();
}

void LoadingLayer::mousePressEvent(QMouseEvent* event)
{
    // QWidget ignores mouse events by default, which would pass the click on to the window
    // underneath.
    event->accept();
}

void LoadingLayer::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void LoadingLayer::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}
