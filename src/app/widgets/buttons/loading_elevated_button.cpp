/*
 * Runs a caller's action behind a button whose painted body changes width inside a widget of fixed
 * size. A click leads through shrink() to animateTo(), whose arrival at the narrow end shows the
 * spinner and queues the action. _stage follows the animation, while _loading follows start() and
 * stop(). Nothing widens the body when the action merely returns: the action, or whoever holds the
 * controller, must call stop().
 */
#include "app/widgets/buttons/loading_elevated_button.h"

#include "app/core/timing/motion.h"
#include "app/widgets/buttons/text_button.h"
#include "app/widgets/controls/circular_spinner.h"
#include "app/widgets/painting/kit_accessibility.h"
#include "app/widgets/painting/shadow_painter.h"
#include "app/widgets/theme/current_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {
constexpr int kHeight = 50;
} // namespace

LoadingElevatedButton::LoadingElevatedButton(const Options& options, QWidget* parent)
    : QWidget(parent), _options(options), _controller(this), _bodyWidth(options.width),
      _spinner(new CircularSpinner(20, 2, Qt::white, this))
{
    KitAccessibility::install();
    setObjectName(QStringLiteral("loadingElevatedButton"));
    setAccessibleName(options.text);
    setFixedSize(options.width, kHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Placed once, since the widget keeps its size while only the body shrinks: at the default
    // width of 200 the spinner sits at (90, 15).
    _spinner->move((width() - 20) / 2, (kHeight - 20) / 2);
    _spinner->hide();
    connect(&_resize, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _bodyWidth = v.toReal();
        update();
    });
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void LoadingElevatedButton::setText(const QString& text)
{
    _options.text = text;
    setAccessibleName(text);
    update();
}

void LoadingElevatedButton::start()
{
    _loading = true;
    // While shrinking or already shrunk only the flag changes, so a start() from an action that
    // the shrink has led to begins no second animation.
    if (_stage == Stage::rest || _stage == Stage::widening)
        shrink();
}

void LoadingElevatedButton::stop()
{
    _loading = false;
    // The stage decides here, not the flag, so an action that gives up before it ever called
    // start() still gets its button back.
    if (_stage == Stage::shrinking || _stage == Stage::shrunk)
        widen();
}

void LoadingElevatedButton::press()
{
    runAction();
}

void LoadingElevatedButton::shrink()
{
    _spinner->hide();
    animateTo(kHeight, Stage::shrunk);
}

void LoadingElevatedButton::widen()
{
    _spinner->hide();
    animateTo(_options.width, Stage::rest);
}

void LoadingElevatedButton::animateTo(qreal target, Stage end)
{
    _resize.stop();
    // Each run connects its own arrive; left connected, the one of an interrupted run would fire
    // too and set the stage of the wrong end.
    disconnect(&_resize, &QVariantAnimation::finished, this, nullptr);
    auto arrive = [this, end] {
        _stage = end;
        _bodyWidth = end == Stage::shrunk ? kHeight : _options.width;
        update();
        if (end != Stage::shrunk)
            return;
        _spinner->show();
        // The action runs after the shrink, from the event loop, never from
        // inside the call that started it.
        QTimer::singleShot(0, this, [this] {
            // A stop() between the arrival and this callback has already set the stage to
            // widening, and then the action must not run.
            if (_stage == Stage::shrunk)
                runAction();
        });
    };
    _stage = end == Stage::shrunk ? Stage::shrinking : Stage::widening;
    const int duration = Motion::loadingButtonShrink.scaled();
    // With no time to animate, width, stage and spinner are set within this call; the action still
    // waits for the event loop.
    if (duration <= 0) {
        arrive();
        return;
    }
    _resize.setDuration(duration);
    _resize.setEasingCurve(Motion::loadingButtonShrink.curve);
    // Starting from the present width lets a reversal go on without a jump: stopped at 120 on the
    // way down, the body widens from 120 to 200.
    _resize.setStartValue(_bodyWidth);
    _resize.setEndValue(target);
    connect(&_resize, &QVariantAnimation::finished, this, arrive);
    _resize.start();
}

void LoadingElevatedButton::runAction()
{
    if (_options.onPressed)
        runGuarded("LoadingElevatedButton.onPressed", [this] { _options.onPressed(_controller); });
}

void LoadingElevatedButton::click()
{
    // The stage returns to rest only when the widening has ended, so clicks during that animation
    // are dropped as well.
    if (_stage != Stage::rest || _loading)
        return;
    shrink();
}

void LoadingElevatedButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The press itself is not tracked: a left release inside the widget counts as the click, and
    // dragging out before releasing cancels it.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    click();
}

void LoadingElevatedButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoadingElevatedButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred in the widget: at a width of 200 the shrunk body of 50 starts at x = 75. Its height
    // is 47, with 1 px left above and 2 below for the shadow, so the default radius of 35 is cut
    // to 23.5 and the ends become half circles.
    const QRectF body((width() - _bodyWidth) / 2, 1, _bodyWidth, kHeight - 3);
    const qreal radius = std::min<qreal>(_options.borderRadius, body.height() / 2);
    ShadowPainter::paint(painter, body, radius, {QColor(0, 0, 0, 60), 2, 0, QPointF(0, 1)});
    painter.setPen(hasFocus() ? QPen(t.text, 1) : Qt::NoPen);
    painter.setBrush(_options.color.isValid() ? _options.color : t.accent);
    painter.drawRoundedRect(body, radius, radius);
    if (_stage == Stage::rest || _stage == Stage::widening) {
        painter.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(14);
        painter.setFont(f);
        // The text fades in with the width: for 50 to 200 it is 0 at 50, 0.5 at 125 and 1 at 200.
        // The lower bound of 1 avoids a division by zero when the full width is 50.
        painter.setOpacity((_bodyWidth - kHeight) / std::max<qreal>(1, _options.width - kHeight));
        painter.drawText(body, Qt::AlignCenter, _options.text);
    }
}
