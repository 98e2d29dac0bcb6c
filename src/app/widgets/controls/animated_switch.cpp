/*
 * Drives and paints a two-position switch with a sliding knob. A left click or a key press goes
 * through flip(), which changes the state with setOn() and then emits toggled, while a caller that
 * uses setOn() directly causes no signal. _on changes at once and _position follows it through the
 * _slide animation. paintEvent() draws from both: the knob's place and colour come from _position,
 * the text or glyph and its side from _on.
 */
#include "app/widgets/controls/animated_switch.h"

#include "app/widgets/painting/kit_accessibility.h"

#include "app/core/timing/motion.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kKnobWidth = 24;
} // namespace

AnimatedSwitch::AnimatedSwitch(const Look& look, QWidget* parent) : QWidget(parent), _look(look)
{
    KitAccessibility::install();
    setObjectName(QStringLiteral("animatedSwitch"));
    setFixedSize(look.width, look.height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(&_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _position = v.toReal();
        update();
    });
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void AnimatedSwitch::setOn(bool on)
{
    // Setting the state it already has neither restarts the slide nor repaints.
    if (on == _on)
        return;
    _on = on;
    animateTo(on ? 1 : 0);
}

void AnimatedSwitch::setTexts(const QString& activeText, const QString& inactiveText)
{
    _look.activeText = activeText;
    _look.inactiveText = inactiveText;
    update();
}

void AnimatedSwitch::flip()
{
    // The state changes before the signal, so a slot that asks isOn() gets the new value.
    setOn(!_on);
    emit toggled(_on);
}

void AnimatedSwitch::animateTo(qreal position)
{
    // When tween() returns false, the knob is put at its end directly and repainted here.
    if (!PaintUtil::tween(_slide, Motion::switchKnob, _position, position, isVisible())) {
        _position = position;
        update();
    }
}

void AnimatedSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging off the switch before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        flip();
}

void AnimatedSwitch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        flip();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AnimatedSwitch::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? t.accent : t.divider, 1));
    painter.setBrush(t.bottomBar);
    painter.drawRoundedRect(frame, 6, 6);

    // The knob rests at either end; the text of the position fills the rest.
    const qreal x = 1 + (width() - 2 - kKnobWidth) * _position;
    const QColor active = _look.activeColor.isValid() ? _look.activeColor : t.accent;
    const QColor inactive =
        _look.inactiveColor.isValid() ? _look.inactiveColor : QColor(0x9E, 0x9E, 0x9E);
    const QColor knob = PaintUtil::mix(inactive, active, _position);
    painter.setPen(Qt::NoPen);
    painter.setBrush(knob);
    const QRectF knobRect(x, 1, kKnobWidth, height() - 2);
    painter.drawRoundedRect(knobRect, 4, 4);

    QFont f = font();
    f.setPixelSize(11);
    painter.setFont(f);
    painter.setPen(t.text);
    // At a width of 60 the knob's x runs from 1 to 35. Switched on, the text gets 23 pixels from
    // 6; switched off, 23 pixels from 31, so both sides have equal room.
    const QRectF textArea =
        _on ? QRectF(6, 0, x - 12, height())
            : QRectF(x + kKnobWidth + 6, 0, width() - x - kKnobWidth - 12, height());
    if (const auto glyph = _on ? _look.activeIcon : _look.inactiveIcon) {
        // The glyph is at most 14 pixels and leaves 3 above and below: a height of 18 gives 12.
        const int side = std::min(14, height() - 6);
        const QPixmap icon = Icons::pixmap(*glyph, t.text, side, devicePixelRatioF());
        const QRectF place(textArea.center().x() - side / 2.0, textArea.center().y() - side / 2.0,
                           side, side);
        painter.drawPixmap(place.toRect(), icon);
        return;
    }
    painter.drawText(textArea, Qt::AlignCenter, _on ? _look.activeText : _look.inactiveText);
}
