/*
 * Builds the side panel and keeps it in step with the current location. A press on the writing
 * entry only asks for a move to another route; the entry's selection and the content below the
 * divider follow the location that NavigationCubit reports to render. That content comes from a
 * builder shared by the whole process, set through setWritingContent. The column ends in one item
 * that takes the spare height, either a spacer or the content, and render relies on this.
 * Translated texts are set in retranslate, while theme colours are read at paint time, so a theme
 * change needs only a repaint.
 */
#include "app/features/side_menu/widgets/desktop_side_menu.h"

#include "app/core/routes/beamer_delegates.h"
#include "app/core/routes/navigation_cubit.h"
#include "app/core/routes/routes.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/painting/icons.h"
#include "app/widgets/theme/current_theme.h"
#include "app/widgets/window/macos_window_buttons.h"
#include "platform/locator/service_locator.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The one builder that every menu reads. As a function-local static it exists from its first use,
// so it can be set before any menu is constructed.
DesktopSideMenu::ContentBuilder& writingContent()
{
    static DesktopSideMenu::ContentBuilder builder;
    return builder;
}

// Called only from the macOS and Windows branches of the constructor; on other platforms nothing
// uses it, hence the attribute.
[[maybe_unused]] void toggleSideMenu()
{
    ServiceLocator::instance().get<SideMenuCubit>().toggle();
}

} // namespace

// One navigation entry: an icon and a text on a tile; the selected one has
// a tinted tile and the accent bar at its left.
// A button underneath, so that it is a push button with a press action to
// assistive technology and takes Space as any button does.
class DesktopSideMenu::Entry : public QAbstractButton {
  public:
    // Mouse, Space and Enter all end in clicked, so onTap runs from one place. An empty onTap is
    // allowed and makes the press do nothing.
    Entry(Icons::Glyph glyph, std::function<void()> onTap, QWidget* parent)
        : QAbstractButton(parent), _glyph(glyph), _onTap(std::move(onTap))
    {
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (_onTap)
                _onTap();
        });
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleDescription({});
        connect(CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }
    // Hides the base class's non-virtual setText, so call it through Entry: a call through a
    // QAbstractButton pointer would leave the painted _text and the accessible name unchanged.
    void setText(const QString& text)
    {
        _text = text;
        QAbstractButton::setText(text);
        setAccessibleName(text);
        update();
    }
    void setSelected(bool selected)
    {
        _selected = selected;
        update();
    }
    bool isSelected() const { return _selected; }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        const ThemeTokens& tokens = CurrentTheme::tokens();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In a menu 280 wide the 40 high entry gets a tile from x 8 to 272 and y 2 to 38. The icon
        // then starts at x 28 and the text at x 60, which is 8 + 20 + 18 + 14.
        const QRectF tile = QRectF(rect()).adjusted(8, 2, -8, -2);
        if (_selected || _hovered) {
            QColor tint = tokens.onBackground;
            tint.setAlphaF(_selected ? 0.05 : 0.03);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(tile, tokens.cornerRadius, tokens.cornerRadius);
        }
        // The bar relies on the block above for its missing outline: a selected entry has always
        // passed through it, so the pen is already Qt::NoPen here.
        if (_selected) {
            painter.setBrush(tokens.accent);
            painter.drawRoundedRect(QRectF(tile.left() + 4, tile.center().y() - 9, 3.5, 18), 6, 6);
        }
        const QColor color = _selected ? tokens.accent : tokens.text;
        const int size = 18;
        painter.drawPixmap(QPointF(tile.left() + 20, tile.center().y() - size / 2.0),
                           Icons::pixmap(_glyph, color, size, devicePixelRatioF()));
        painter.setPen(color);
        QFont font = this->font();
        font.setPixelSize(tokens.textSize);
        painter.setFont(font);
        painter.drawText(tile.adjusted(20 + size + 14, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         _text);
    }
    // QAbstractButton presses on Space but not on Return or Enter, so these are turned into a
    // click here. Other keys must still reach the base class, or Space and moving the focus with
    // the arrows would stop working.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            return click();
        QAbstractButton::keyPressEvent(event);
    }
    void enterEvent(QEnterEvent* event) override
    {
        _hovered = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        _hovered = false;
        update();
        QAbstractButton::leaveEvent(event);
    }

  private:
    Icons::Glyph _glyph;
    std::function<void()> _onTap;
    QString _text;
    bool _selected = false;
    bool _hovered = false;
};

namespace {

// The thin line under the navigation: the text colour at 20 %.
class Divider : public QWidget {
  public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("sideMenuDivider"));
        setFixedHeight(1);
        connect(CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor line = CurrentTheme::tokens().text;
        line.setAlphaF(0.2);
        QPainter(this).fillRect(rect(), line);
    }
};

} // namespace

// Does not refresh menus that already exist. They pick up the new builder the next time render
// gets as far as building content.
void DesktopSideMenu::setWritingContent(ContentBuilder builder)
{
    writingContent() = std::move(builder);
}

// The entry does not select itself when pressed; it changes only when render receives a location.
// The route service is looked up at the press, not when the menu is built.
DesktopSideMenu::DesktopSideMenu(QWidget* parent)
    : QWidget(parent),
      _writing(new Entry(
          Icons::Glyph::edit,
          [] { ServiceLocator::instance().get<BeamerDelegates>().beamToNamed(Routes::writing); },
          this)),
      _column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("sideMenu"));
    setFixedWidth(width);
    _column->setContentsMargins(0, 8, 0, 8);
    _column->setSpacing(0);
#ifdef Q_OS_MACOS
    _column->addWidget(new MacOSWindowButtons(QMargins(16, 0, 0, 0), &toggleSideMenu, this));
#endif
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 8, 8);
    header->setSpacing(16);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("sideMenuLogo"));
    logo->setFixedSize(24, 24);
    {
        QSvgRenderer svg(QStringLiteral(":/imgs/logo.svg"));
        // Drawn at 48 by 48 pixels and then marked with a ratio of 2, the logo takes 24 by 24
        // logical pixels and stays sharp on a display scaled to 200 %. The painter has to end
        // before the label takes the pixmap.
        QPixmap picture(QSize(24, 24) * 2);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        svg.render(&painter);
        painter.end();
        picture.setDevicePixelRatio(2);
        logo->setPixmap(picture);
    }
    auto* name = new QLabel(QStringLiteral("Penmoor"), this);
    name->setObjectName(QStringLiteral("sideMenuProductName"));
    header->addWidget(logo);
    header->addWidget(name, 1);
#ifdef Q_OS_WIN
    auto* toggle = new HoverIconButton(Icons::Glyph::menu, this);
    toggle->setObjectName(QStringLiteral("sideMenuToggle"));
    toggle->setIconSize(18);
    toggle->setOnTap(&toggleSideMenu);
    header->addWidget(toggle);
    _toggle = toggle;
#endif
    _column->addLayout(header);
    _writing->setObjectName(QStringLiteral("navWriting"));
    _column->addWidget(_writing);
    auto* divider = new Divider(this);
    _column->addSpacing(4);
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(6, 0, 6, 0);
    dividerRow->addWidget(divider);
    _column->addLayout(dividerRow);
    _column->addStretch(1);

    auto& navigation = ServiceLocator::instance().get<NavigationCubit>();
    // Watching starts once the column is complete, because render inspects its last item and sets
    // the state of the entry.
    navigation.watch(this, [this](const NavigationState& state) { render(state.location); });
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    retranslate();
}

void DesktopSideMenu::render(const QString& location)
{
    _writingSelected = location.contains(Routes::writing);
    _writing->setSelected(_writingSelected);
    const bool wantsContent = _writingSelected;
    // Nothing is rebuilt while the location stays the same and the content is already as wanted,
    // so the content widget keeps its state. A different location rebuilds it even when both are
    // writing locations. If no builder was set, _content stays null and a repeated writing
    // location tries again.
    if (wantsContent == bool(_content) && _shownLocation == location)
        return;
    _shownLocation = location;
    // Deleting the widget also takes its item out of the column, so the lookup of the last item
    // below must come after this. Pointers obtained from content() are dangling from here on.
    delete _content;
    _content = nullptr;
    if (wantsContent && writingContent())
        _content = writingContent()();
    // The content fills what the navigation leaves: it takes the stretch.
    QLayoutItem* last = _column->itemAt(_column->count() - 1);
    if (_content) {
        // A spacer left in place would share the spare height with the content, so it goes first.
        // When one content replaces another there is no spacer, and the last item is the divider
        // row, which must stay.
        if (last && last->spacerItem())
            delete _column->takeAt(_column->count() - 1);
        // The menu owns what the builder returned: it dies with the menu or at the next rebuild,
        // so a builder must hand out a new widget on each call.
        _content->setParent(this);
        _column->addWidget(_content, 1);
    } else if (!last || !last->spacerItem()) {
        // Without content the spacer keeps the navigation at the top. The check above stops a
        // second spacer from being added on each move between locations without content.
        _column->addStretch(1);
    }
}

void DesktopSideMenu::retranslate()
{
    const UxLocalizations l10n;
    _writing->setText(l10n.writing());
    // The toggle exists only on Windows; elsewhere the pointer stays null.
    if (_toggle)
        _toggle->setTip(l10n.toggleSideMenu());
}

void DesktopSideMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DesktopSideMenu::paintEvent(QPaintEvent*)
{
    const ThemeTokens& tokens = CurrentTheme::tokens();
    QPainter painter(this);
    // The gradient runs from the bottom right to the top left, so position 0 is the bottom right
    // corner. The light colours are fixed here, while the dark ones come from the theme.
    QLinearGradient gradient(rect().bottomRight(), rect().topLeft());
    if (tokens.isDark) {
        gradient.setColorAt(0, tokens.appBarBackground);
        gradient.setColorAt(1, tokens.primary);
    } else {
        gradient.setColorAt(0, QColor(0xFFF1F9F7));
        gradient.setColorAt(1, QColor(0xFFDDDDDD));
    }
    painter.fillRect(rect(), gradient);
}
