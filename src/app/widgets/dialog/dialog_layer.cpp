#include "app/widgets/dialog/dialog_layer.h"

#include "app/widgets/painting/kit_accessibility.h"

#include "app/widgets/theme/current_theme.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

DialogLayer::DialogLayer(QWidget* window, QWidget* view, const DialogOptions& options, Kind kind,
                         const QString& route)
    : QWidget(window), _view(view), _options(options), _kind(kind), _route(route)
{
    KitAccessibility::install();
    setObjectName(kind == Kind::dialog ? QStringLiteral("dialogLayer")
                                       : QStringLiteral("attachedLayer"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    if (!_options.maskColor.isValid())
        _options.maskColor =
            kind == Kind::dialog ? CurrentTheme::tokens().dialogShade : QColor(Qt::transparent);
    view->setParent(this);
    nameAfterView();
    setGeometry(window->rect());
    connect(&_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setProgress(v.toReal()); });
    connect(&_animation, &QVariantAnimation::finished, this, [this] {
        if (_closing)
            finishClose();
        else if (_view)
            _view->setGraphicsEffect(nullptr);
    });
}

void DialogLayer::setAnchor(QWidget* anchor)
{
    _anchor = anchor;
    place();
}

void DialogLayer::open()
{
    show();
    _view->show();
    place();
    const int duration = Motion::duration(_options.animationMs);
    if (duration <= 0) {
        setProgress(1);
        return;
    }
    if (fades())
        _view->setGraphicsEffect(new QGraphicsOpacityEffect(_view));
    _animation.setDuration(duration);
    _animation.setEasingCurve(Motion::dialogOpen.curve);
    _animation.setStartValue(0.0);
    _animation.setEndValue(1.0);
    setProgress(0);
    _animation.start();
}

void DialogLayer::close()
{
    if (_closing)
        return;
    _closing = true;
    const int duration = Motion::duration(_options.animationMs);
    if (duration <= 0 || !isVisible()) {
        finishClose();
        return;
    }
    if (_view && !_view->graphicsEffect() && fades())
        _view->setGraphicsEffect(new QGraphicsOpacityEffect(_view));
    _animation.stop();
    _animation.setDuration(duration);
    _animation.setStartValue(_progress);
    _animation.setEndValue(0.0);
    _animation.start();
}

bool DialogLayer::fades() const
{
    // Centred views, attached ones and those at a fixed place fade; the others slide.
    return (_options.alignment & Qt::AlignCenter) == Qt::AlignCenter || _kind == Kind::attached ||
           _options.position.has_value();
}

void DialogLayer::finishClose()
{
    // Hiding the widget with the focus hands it to the next one of the window
    // (the first button of the side menu); the host gives it back to where it
    // was before the layer opened instead.
    const QWidget* focus = QApplication::focusWidget();
    _focusWasInside = focus && (focus == this || isAncestorOf(focus));
    hide();
    emit closed();
    deleteLater();
}

void DialogLayer::setProgress(qreal progress)
{
    _progress = progress;
    if (_view) {
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(_view->graphicsEffect()))
            effect->setOpacity(progress);
    }
    place();
    update();
}

void DialogLayer::place()
{
    if (!_view)
        return;
    const QRect area = rect();
    // The view's own limits first (a fixed size wins over its hint), then the window's.
    QSize size = _view->sizeHint()
                     .expandedTo(_view->minimumSize())
                     .boundedTo(_view->maximumSize())
                     .boundedTo(area.size());
    // Wrapped text may need more height at that width, never less than the hint.
    if (_view->hasHeightForWidth())
        size.setHeight(
            std::min(area.height(), std::max(size.height(), _view->heightForWidth(size.width()))));
    QRect target;
    if (_kind == Kind::attached && _anchor) {
        const QRect anchor(_anchor->mapTo(parentWidget(), QPoint(0, 0)), _anchor->size());
        // A view's contents margins hold its shadow: the box itself meets the control.
        QPoint topLeft(anchor.center().x() - size.width() / 2,
                       anchor.bottom() + 1 - _view->contentsMargins().top());
        topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, area.width() - size.width())));
        target = QRect(topLeft, size);
    } else if (_options.position) {
        QPoint topLeft = *_options.position;
        topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, area.width() - size.width())));
        topLeft.setY(std::clamp(topLeft.y(), 0, std::max(0, area.height() - size.height())));
        target = QRect(topLeft, size);
    } else {
        target = QStyle::alignedRect(Qt::LeftToRight, _options.alignment, size, area);
    }
    const qreal hidden = 1 - _progress;
    const Qt::Alignment a = _options.alignment;
    if (_kind == Kind::dialog && !_options.position && (a & Qt::AlignCenter) != Qt::AlignCenter) {
        if (a & Qt::AlignBottom)
            target.translate(0, int(target.height() * hidden));
        else if (a & Qt::AlignTop)
            target.translate(0, -int(target.height() * hidden));
        else if (a & Qt::AlignLeft)
            target.translate(-int(target.width() * hidden), 0);
        else if (a & Qt::AlignRight)
            target.translate(int(target.width() * hidden), 0);
    }
    _view->setGeometry(target);
}

void DialogLayer::paintEvent(QPaintEvent*)
{
    if (_options.maskColor.alpha() == 0)
        return;
    QPainter painter(this);
    QColor shade = _options.maskColor;
    shade.setAlphaF(shade.alphaF() * _progress);
    painter.fillRect(rect(), shade);
}

void DialogLayer::resizeEvent(QResizeEvent*)
{
    place();
}

bool DialogLayer::hitsView(const QPoint& point) const
{
    // A view's contents margins hold only its shadow, which is not the view.
    return _view && _view->geometry().marginsRemoved(_view->contentsMargins()).contains(point);
}

void DialogLayer::mousePressEvent(QMouseEvent* event)
{
    // Presses that the view let through land here too; only the shade counts.
    _pressedOnShade = !hitsView(event->position().toPoint());
    _doubleClickPress = false;
    event->accept();
}

void DialogLayer::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is not a new click: were it one, it
    // would close the layer beneath the one that the first press closed.
    _pressedOnShade = false;
    _doubleClickPress = true;
    event->accept();
}

void DialogLayer::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const bool onShade = !hitsView(event->position().toPoint());
    const bool counts = _pressedOnShade && onShade && !_doubleClickPress && !_closing;
    _pressedOnShade = false;
    _doubleClickPress = false;
    if (counts)
        emit shadeClicked();
}

void DialogLayer::nameAfterView()
{
    if (!_view)
        return;
    setAccessibleName(_view->accessibleName().isEmpty() ? _view->windowTitle()
                                                        : _view->accessibleName());
}

void DialogLayer::changeEvent(QEvent* event)
{
    // The view takes the new language on its own turn of the same change:
    // read its name once every widget has had it.
    if (event->type() == QEvent::LanguageChange)
        QMetaObject::invokeMethod(this, &DialogLayer::nameAfterView, Qt::QueuedConnection);
    QWidget::changeEvent(event);
}
