/*
 * Paints the round caption buttons and lays them out in a row with a drag area and an optional
 * menu toggle. Two hover states work side by side: the row's, handed to its dots so that their
 * glyphs appear together, and each dot's own, which only lightens its colour. Clicks go straight
 * to WindowActions and change no glyph here. The maximise glyph follows the window manager's
 * events instead, through render().
 */
#include "app/widgets/window/macos_window_buttons.h"

#include "app/core/window/window_manager.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/window/move_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

MacOSWindowButton::MacOSWindowButton(QColor color, Glyph glyph, QWidget* parent)
    : QAbstractButton(parent), _color(color), _glyph(glyph)
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::NoFocus);
    setGlyph(glyph);
}

void MacOSWindowButton::setGlyph(Glyph glyph)
{
    _glyph = glyph;
    // Indexed by the enum's value, so the order must match Glyph: unmaximize is 3 and reads
    // "Restore".
    static const char* spoken[] = {"Close", "Minimize", "Maximize", "Restore"};
    setAccessibleName(QLatin1String(spoken[int(glyph)]));
    update();
}

void MacOSWindowButton::setHovered(bool hovered)
{
    if (_hovered == hovered)
        return;
    _hovered = hovered;
    update();
}

void MacOSWindowButton::enterEvent(QEnterEvent* event)
{
    // Kept apart from the row's hover flag: over the gap between two dots the glyphs stay, but no
    // dot is lightened.
    _underPointer = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MacOSWindowButton::leaveEvent(QEvent* event)
{
    _underPointer = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MacOSWindowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(_underPointer ? _color.lighter(110) : _color);
    // The half-pixel inset turns the 12 x 12 area into an 11 x 11 circle, which leaves room for
    // the smoothed edge inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!_hovered)
        return;
    painter.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::black);
    // The floating-point rectangle gives the true middle, (6, 6) for a 12 x 12 button; the integer
    // QRect::center() would give (5, 5) and shift the glyph.
    const QPointF c = QRectF(rect()).center();
    switch (_glyph) {
    case Glyph::close:
        painter.drawLine(c + QPointF(-2.5, -2.5), c + QPointF(2.5, 2.5));
        painter.drawLine(c + QPointF(2.5, -2.5), c + QPointF(-2.5, 2.5));
        break;
    case Glyph::minimize:
        painter.drawLine(c + QPointF(-3, 0), c + QPointF(3, 0));
        break;
    case Glyph::maximize:
        // Two filled triangles with their right angles at opposite outer corners, (-3, -3) and (3,
        // 3) from the centre; a diagonal gap stays between their long sides.
        painter.drawPolygon(
            QPolygonF({c + QPointF(-3, -3), c + QPointF(1.5, -3), c + QPointF(-3, 1.5)}));
        painter.drawPolygon(
            QPolygonF({c + QPointF(3, 3), c + QPointF(-1.5, 3), c + QPointF(3, -1.5)}));
        break;
    case Glyph::unmaximize:
        // The same idea turned inwards: the right angles meet near the centre, half a pixel off it
        // on either side.
        painter.drawPolygon(
            QPolygonF({c + QPointF(-0.5, -0.5), c + QPointF(-4, -0.5), c + QPointF(-0.5, -4)}));
        painter.drawPolygon(
            QPolygonF({c + QPointF(0.5, 0.5), c + QPointF(4, 0.5), c + QPointF(0.5, 4)}));
        break;
    }
}

MacOSWindowButtons::MacOSWindowButtons(QMargins padding, std::function<void()> toggleSideMenu,
                                       QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("macosWindowButtons"));
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding);
    row->setSpacing(0);
    auto* close = new MacOSWindowButton(QColor(0xFFFF453A), MacOSWindowButton::Glyph::close, this);
    auto* minimize =
        new MacOSWindowButton(QColor(0xFFFFD60A), MacOSWindowButton::Glyph::minimize, this);
    _maximize = new MacOSWindowButton(QColor(0xFF30D158), MacOSWindowButton::Glyph::maximize, this);
    close->setObjectName(QStringLiteral("closeButton"));
    minimize->setObjectName(QStringLiteral("minimizeButton"));
    _maximize->setObjectName(QStringLiteral("maximizeButton"));
    // setHovered() walks this list, so a dot left out of it would never show its glyph.
    _buttons = {close, minimize, _maximize};
    for (MacOSWindowButton* button : _buttons) {
        row->addWidget(button);
        // The gap also follows the last dot. With 12-pixel dots they start 0, 20 and 40 pixels
        // after the left padding, and the drag area at 60.
        row->addSpacing(8);
    }
    // The stretch of 1 gives the drag area the spare width, which pushes the toggle to the far
    // end.
    row->addWidget(new MoveBar(this), 1);
    connect(close, &QAbstractButton::clicked, this, &WindowActions::close);
    connect(minimize, &QAbstractButton::clicked, this, &WindowActions::minimizeOrRestore);
    connect(_maximize, &QAbstractButton::clicked, this, &WindowActions::maximizeOrRestore);
    // An empty function tests false; _toggle then stays null, which render() has to check for.
    if (toggleSideMenu) {
        _toggle = new HoverIconButton(Icons::Glyph::menu, this);
        _toggle->setObjectName(QStringLiteral("sideMenuToggle"));
        _toggle->setIconSize(18);
        _toggle->setOnTap(std::move(toggleSideMenu));
        row->addWidget(_toggle);
    }
    if (WindowManager* manager = WindowManager::instance())
        connect(manager, &WindowManager::windowEvent, this, [this](WindowEvent event) {
            // Other window events leave the maximise glyph as it is, so they need no work.
            if (event == WindowEvent::maximize || event == WindowEvent::unmaximize)
                render();
        });
    // The window may be maximised already when the row is built, and the toggle has no tip until
    // this call.
    render();
}

void MacOSWindowButtons::setHovered(bool hovered)
{
    _hovered = hovered;
    for (MacOSWindowButton* button : _buttons)
        button->setHovered(hovered);
}

void MacOSWindowButtons::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void MacOSWindowButtons::leaveEvent(QEvent* event)
{
    // Qt sends a parent no leave event when the pointer moves onto its child, so the glyphs stay
    // while it goes from dot to dot.
    setHovered(false);
    QWidget::leaveEvent(event);
}

void MacOSWindowButtons::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        render();
    QWidget::changeEvent(event);
}

void MacOSWindowButtons::render()
{
    WindowManager* manager = WindowManager::instance();
    // Without a window manager the window counts as not maximised.
    _maximize->setGlyph(manager && manager->isMaximized() ? MacOSWindowButton::Glyph::unmaximize
                                                          : MacOSWindowButton::Glyph::maximize);
    if (_toggle)
        _toggle->setTip(UxLocalizations().toggleSideMenu());
}
