/*
 * Paints a square icon button by hand from its current state: a splash while pressed or else a
 * focus ring, then the glyph. The glyph, size and colour setters just store a value and schedule a
 * repaint; paintEvent() reads those fields and the theme afresh, so a theme change needs no more
 * than an update. The tooltip and description can come from functions, which are kept so that
 * changeEvent() can ask them again.
 */
#include "app/widgets/buttons/hover_icon_button.h"

#include "app/widgets/buttons/editor_background.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>
#include <QPainter>

HoverIconButton::HoverIconButton(Icons::Glyph glyph, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(30, 30);
    // The handler is looked up at the moment of the click, so one set or replaced after
    // construction takes effect, and with none set the click does nothing here.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap)
            _onTap();
    });
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void HoverIconButton::setGlyph(Icons::Glyph glyph)
{
    _glyph = glyph;
    update();
}

void HoverIconButton::setIconSize(int size)
{
    _size = size;
    update();
}

void HoverIconButton::setColor(const QColor& color)
{
    _color = color;
    update();
}

void HoverIconButton::setTip(const QString& tooltip)
{
    // Forgetting the source keeps a later language change from overwriting this fixed text.
    _tipSource = {};
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void HoverIconButton::setTip(std::function<QString()> tooltip)
{
    const QString text = tooltip ? tooltip() : QString();
    setTip(text);
    // Stored only after the call above, because that overload clears _tipSource; the other order
    // would lose the function.
    _tipSource = std::move(tooltip);
}

void HoverIconButton::setDescription(std::function<QString()> description)
{
    _descriptionSource = std::move(description);
    setAccessibleDescription(_descriptionSource ? _descriptionSource() : QString());
}

void HoverIconButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && _tipSource) {
        const QString text = _tipSource();
        setToolTip(text);
        setAccessibleName(text);
    }
    if (event->type() == QEvent::LanguageChange && _descriptionSource)
        setAccessibleDescription(_descriptionSource());
    QAbstractButton::changeEvent(event);
}

QColor HoverIconButton::restingColor() const
{
    return _color.isValid() ? _color : CurrentTheme::tokens().iconButtonRest;
}

qreal HoverIconButton::restingOpacity() const
{
    return EditorBackground::isCustomInUse() ? 1.0 : 0.7;
}

void HoverIconButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        QColor splash = t.accent;
        splash.setAlphaF(0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(splash);
        painter.drawRoundedRect(rect(), 6, 6);
    } else if (hasFocus()) {
        painter.setPen(QPen(t.accent, 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inwards on each side puts the 1 px pen on whole pixels and inside the
        // widget: on a 30 px side the outline runs from 0.5 to 29.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    const QColor color = _hovered ? t.accent : restingColor();
    // Set only after the splash and the ring are drawn, so that the glyph alone is faded.
    if (!_hovered)
        painter.setOpacity(restingOpacity());
    const QPixmap glyph = Icons::pixmap(_glyph, color, _size, devicePixelRatioF());
    // Centred by its logical size, whatever the pixel ratio: a 16 px glyph in the 30 px square
    // starts at (30 - 16) / 2 = 7.
    painter.drawPixmap((width() - _size) / 2, (height() - _size) / 2, glyph);
}

void HoverIconButton::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverIconButton::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
