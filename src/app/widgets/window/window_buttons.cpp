/*
 * Paints the flat caption buttons and keeps the middle one in step with the window. Each button's
 * kind decides its glyph, object name, tooltip and click-independent look, while colours are read
 * from the current theme at every paint. Clicks only call WindowActions. The window manager's
 * maximise and unmaximise events then lead to render(), which asks for the real state and sets the
 * kind, so a button never assumes that its click succeeded.
 */
#include "app/widgets/window/window_buttons.h"

#include "app/core/window/window_manager.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/theme/current_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

CaptionButton::CaptionButton(Kind kind, QWidget* parent) : QAbstractButton(parent), _kind(kind)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    // The member already holds the kind; this call adds the object name, accessible name and
    // tooltip that go with it.
    setKind(kind);
    // A repaint is enough on a theme change, because no colour is stored in the button.
    // QWidget::update has several overloads, hence the explicit choice of the one without
    // arguments.
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void CaptionButton::setKind(Kind kind)
{
    _kind = kind;
    // Indexed by the enum's value, so the order must match Kind. The object name changes with the
    // kind: the middle button is "restoreButton" while the window is maximised, and a lookup or
    // style rule by name must allow for both.
    static const char* names[] = {"minimizeButton", "maximizeButton", "restoreButton",
                                  "closeButton"};
    setObjectName(QLatin1String(names[int(kind)]));
    retranslate();
    update();
}

// Runs on every change of kind as well as of language, since the text depends on both.
void CaptionButton::retranslate()
{
    // Glyphs only: the name says what the button does, and so does the tooltip.
    const UxLocalizations l10n;
    QString name;
    switch (_kind) {
    case Kind::minimize:
        name = l10n.minimize();
        break;
    case Kind::maximize:
        name = l10n.maximize();
        break;
    case Kind::restore:
        name = l10n.restore();
        break;
    case Kind::close:
        name = l10n.close();
        break;
    }
    setAccessibleName(name);
    setToolTip(name);
}

void CaptionButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QAbstractButton::changeEvent(event);
}

void CaptionButton::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CaptionButton::leaveEvent(QEvent* event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CaptionButton::paintEvent(QPaintEvent*)
{
    const ThemeTokens& tokens = CurrentTheme::tokens();
    QPainter painter(this);
    QColor glyph = tokens.text;
    // The close button is tested first, so that it gets red and a white glyph instead of the grey
    // wash below.
    if (_kind == Kind::close && (_hovered || isDown())) {
        QColor red(0xFFC42B1C);
        if (isDown())
            red.setAlphaF(0.9);
        painter.fillRect(rect(), red);
        glyph = Qt::white;
    } else if (_hovered || isDown()) {
        QColor grey = tokens.text;
        // The wash is the theme's text colour at low opacity, 10% under the pointer and 6% while
        // pressed, so it suits light and dark themes alike.
        grey.setAlphaF(isDown() ? 0.06 : 0.1);
        painter.fillRect(rect(), grey);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(glyph, 1));
    // For the 46 x 32 cell this is (23, 16), so the minimise line runs from x = 18 to x = 28.
    const QPointF c = QRectF(rect()).center();
    switch (_kind) {
    case Kind::minimize:
        painter.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
        break;
    case Kind::maximize:
        painter.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
        break;
    case Kind::restore:
        // The front square spans (-5, -3) to (3, 5) from the centre. The line after it traces the
        // visible part of a second square moved 2 right and 2 up, starting and ending on the front
        // one's edges. No brush is set, so both stay outlines, and together they fill the same 10
        // x 10 box as the maximise glyph.
        painter.drawRect(QRectF(c.x() - 5, c.y() - 3, 8, 8));
        painter.drawPolyline(
            QPolygonF({QPointF(c.x() - 3, c.y() - 3), QPointF(c.x() - 3, c.y() - 5),
                       QPointF(c.x() + 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 3),
                       QPointF(c.x() + 3, c.y() + 3)}));
        break;
    case Kind::close:
        painter.drawLine(QPointF(c.x() - 5, c.y() - 5), QPointF(c.x() + 5, c.y() + 5));
        painter.drawLine(QPointF(c.x() + 5, c.y() - 5), QPointF(c.x() - 5, c.y() + 5));
        break;
    }
}

WindowButtons::WindowButtons(QWidget* parent)
    : QWidget(parent), _maximize(new CaptionButton(CaptionButton::Kind::maximize, this))
{
    setObjectName(QStringLiteral("windowButtons"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* minimize = new CaptionButton(CaptionButton::Kind::minimize, this);
    auto* close = new CaptionButton(CaptionButton::Kind::close, this);
    row->addWidget(minimize);
    row->addWidget(_maximize);
    row->addWidget(close);
    // The actions are called without an object; `this` only ties each connection to the life of
    // the row.
    connect(minimize, &QAbstractButton::clicked, this, &WindowActions::minimizeOrRestore);
    connect(_maximize, &QAbstractButton::clicked, this, &WindowActions::maximizeOrRestore);
    connect(close, &QAbstractButton::clicked, this, &WindowActions::close);
    if (WindowManager* manager = WindowManager::instance())
        connect(manager, &WindowManager::windowEvent, this, [this](WindowEvent event) {
            if (event == WindowEvent::maximize || event == WindowEvent::unmaximize)
                render();
        });
    // Needed at the start too, as the window may be maximised before any event arrives.
    render();
}

void WindowButtons::render()
{
    WindowManager* manager = WindowManager::instance();
    // Without a window manager the button offers maximise.
    _maximize->setKind(manager && manager->isMaximized() ? CaptionButton::Kind::restore
                                                         : CaptionButton::Kind::maximize);
}
