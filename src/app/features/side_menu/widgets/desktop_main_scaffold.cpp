/*
 * Lays out a screen as a side menu beside a main area with the title bar and the body, and paints
 * the background beneath both. Each change in SideMenuCubit runs _slide, whose values go to
 * applySlide, the one place that positions the menu and records its progress in _value. The
 * background picture is loaded at construction and again whenever EditorBackground reports a
 * change; while there is one, the main area paints nothing of its own, so the picture shows
 * through.
 */
#include "app/features/side_menu/widgets/desktop_main_scaffold.h"

#include "app/core/global/global.h"
#include "app/core/timing/motion.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/side_menu/widgets/desktop_side_menu.h"
#include "app/widgets/buttons/editor_background.h"
#include "app/widgets/controls/animated_background.h"
#include "app/widgets/controls/animated_wave.h"
#include "app/widgets/controls/shadow_card.h"
#include "app/widgets/theme/current_theme.h"
#include "app/widgets/window/macos_window_buttons.h"
#include "app/widgets/window/window_title_bar.h"
#include "platform/locator/service_locator.h"

#include <QEasingCurve>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// The main area: the plain colour or the animated gradient and its waves,
// under a column of the title bar and the body.
class DesktopMainScaffold::MainArea : public QWidget {
  public:
    // The column is placed by resizeEvent and not by a layout, because it has to lie over the
    // animated background and cover the same area.
    MainArea(bool animated, bool transparent, QWidget* parent)
        : QWidget(parent), _transparent(transparent), _column(new QWidget(this))
    {
        setObjectName(QStringLiteral("mainArea"));
        if (animated) {
            _background = new AnimatedBackground(this);
            // Height, speed and phase of each wave; later ones over earlier ones.
            const struct {
                qreal height, speed, offset;
            } waves[] = {{180, 0.8, 0}, {120, 0.7, M_PI}, {220, 1.0, M_PI / 2}};
            for (const auto& wave : waves)
                _background->addWave(AnimatedWave(wave.height, wave.speed, wave.offset));
        }
        _column->setObjectName(QStringLiteral("mainColumn"));
        _layout = new QVBoxLayout(_column);
        _layout->setContentsMargins(0, 0, 0, 0);
        _layout->setSpacing(0);
        connect(CurrentTheme::instance(), &CurrentTheme::changed, this,
                qOverload<>(&QWidget::update));
        // Needs _background to be settled, so it comes after the animated part.
        _markOpaque();
    }
    QVBoxLayout* layout() const { return _layout; }
    bool isAnimated() const { return _background; }
    // The attribute and the painting have to change together: a widget marked opaque that paints
    // nothing would leave stale pixels behind.
    void setTransparent(bool transparent)
    {
        _transparent = transparent;
        _markOpaque();
        update();
    }

  protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (_background)
            _background->setGeometry(rect());
        _column->setGeometry(rect());
        // Keeps the title bar and the body above the gradient, which fills the same rectangle.
        _column->raise();
    }
    void paintEvent(QPaintEvent*) override
    {
        // Either the gradient covers the area or the scaffold's background is meant to show
        // through.
        if (_background || _transparent)
            return;
        QPainter painter(this);
        painter.fillRect(rect(),
                         CurrentTheme::tokens().isDark ? QColor(0xFF252526) : QColor(0xFFFAFDFA));
    }

  private:
    // Filled with a colour of its own, the area covers the window's
    // background: what repaints over it (the editor's lines at every key)
    // then does not repaint the window beneath as well.
    void _markOpaque() { setAttribute(Qt::WA_OpaquePaintEvent, !_background && !_transparent); }

    bool _transparent;
    // Set only in the constructor, so an area is animated for its whole life or not at all.
    AnimatedBackground* _background = nullptr;
    QWidget* _column;
    QVBoxLayout* _layout;
};

// The buttons do not follow the slide, so the animation passed in is ignored, and each call makes
// a new set. On other platforms the function is empty, which the constructor takes as no actions.
DesktopMainScaffold::TitleBarActions DesktopMainScaffold::backgroundScreenActions()
{
#ifdef Q_OS_MACOS
    return [](QVariantAnimation*) {
        return QList<QWidget*>{new MacOSWindowButtons(QMargins(16, 0, 16, 0))};
    };
#else
    return {};
#endif
}

// Fills `screen` with a scaffold whose body centres a card, and returns the card for the caller to
// fill. The body starts without a parent and gets one when setBody adds it to the layout. `screen`
// must not have a layout yet, as Qt refuses a second one.
ShadowCard* DesktopMainScaffold::cardScreen(QWidget* screen, const QString& name)
{
    auto* center = new QWidget;
    center->setObjectName(name + QStringLiteral("Body"));
    auto* centerLayout = new QVBoxLayout(center);
    centerLayout->setContentsMargins(16, 0, 16, 0);
    auto* card = new ShadowCard(400, center);
    card->setObjectName(name + QStringLiteral("Card"));
    centerLayout->addStretch(1);
    centerLayout->addWidget(card, 0, Qt::AlignHCenter);
    centerLayout->addStretch(1);
    auto* scaffold = new DesktopMainScaffold({.body = center,
                                              .showSideMenu = false,
                                              .titleBarActions = backgroundScreenActions(),
                                              .animatedBackground = true},
                                             screen);
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    return card;
}

// Empty when there is no ProfileCubit, when the choice is not "custom" or when the file does not
// exist; each of these leads to the plain background.
QString DesktopMainScaffold::backgroundPicturePath()
{
    auto& locator = ServiceLocator::instance();
    if (!locator.isRegistered<ProfileCubit>())
        return {};
    const Profile& profile = locator.get<ProfileCubit>().state();
    if (!profile.desktopSetting || profile.desktopSetting->editorBackground != u"custom")
        return {};
    const QString path = Global::applicationDocumentPath + QStringLiteral("/backgrounds/") +
                         QStringLiteral("custom.png");
    return QFileInfo::exists(path) ? path : QString();
}

// A null _picture stands for "no picture" everywhere in this class. A null image also makes a null
// pixmap, so a load that yields nothing falls back to the plain background.
void DesktopMainScaffold::loadBackgroundPicture()
{
    const QString path = backgroundPicturePath();
    _picture = path.isEmpty() ? QPixmap() : QPixmap::fromImage(EditorBackground::loadPicture(path));
}

DesktopMainScaffold::DesktopMainScaffold(const Options& options, QWidget* parent)
    : QWidget(parent), _sideMenu(new DesktopSideMenu), _menuClip(new QWidget(this))
{
    setObjectName(QStringLiteral("mainScaffold"));
    // Comes before the main area, which is told at its creation whether a picture lies beneath it.
    loadBackgroundPicture();
    _main = new MainArea(options.animatedBackground, !_picture.isNull(), this);
    // A new choice or picture in the settings shows at once.
    connect(EditorBackground::notifier(), &EditorBackgroundNotifier::changed, this, [this] {
        loadBackgroundPicture();
        _main->setTransparent(!_picture.isNull());
        update();
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _menuClip->setObjectName(QStringLiteral("sideMenuClip"));
    // The menu is a child of the clip but in no layout: applySlide moves it sideways, and the clip
    // cuts off what lies outside.
    _sideMenu->setParent(_menuClip);
    row->addWidget(_menuClip);
    row->addWidget(_main, 1);

    // Progress 0 is a hidden menu and 1 a fully shown one; the listener below replaces these
    // values for each slide.
    _slide.setStartValue(0.0);
    _slide.setEndValue(1.0);
    _slide.setDuration(Motion::sideMenuSlide.scaled());
    connect(&_slide, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applySlide(value.toReal()); });

    auto& sideMenu = ServiceLocator::instance().get<SideMenuCubit>();
    // A screen with the menu shows it at once as the state says; a screen
    // without it starts hidden. Every later change slides, on every screen.
    applySlide(options.showSideMenu && sideMenu.state().isShow ? 1.0 : 0.0);
    sideMenu.listen(this, [this](const SideMenuState&, const SideMenuState& next) {
        // Stopped first, so that the new slide starts from where the menu stands now, even halfway
        // through the last one.
        _slide.stop();
        const int duration = Motion::sideMenuSlide.scaled();
        // With no time to animate, the menu jumps straight to its end position.
        if (duration <= 0)
            return applySlide(next.isShow ? 1.0 : 0.0);
        // Only the remaining part of the way gets time. At a full duration of 200 and a _value of
        // 0.25, showing takes 200 * 0.75 = 150 and hiding 200 * 0.25 = 50. The result is never
        // less than 1.
        _slide.setDuration(std::max(1, int(duration * (next.isShow ? 1 - _value : _value))));
        _slide.setStartValue(_value);
        _slide.setEndValue(next.isShow ? 1.0 : 0.0);
        _slide.start();
    });

    // The actions are handed the slide itself, so they can move along with the menu.
    QList<QWidget*> actions =
        options.titleBarActions ? options.titleBarActions(&_slide) : QList<QWidget*>();
    _titleBar = new WindowTitleBar(actions, true, _main);
    // Added before the body, which setBody appends below it. The layout also moves the bar from
    // _main into the column.
    _main->layout()->addWidget(_titleBar);
    setBody(options.body);
}

// Takes over `body` and deletes the previous one at once, so no pointer to the old body may be
// used afterwards. Null gives an empty widget, which keeps the stretch below the title bar filled.
void DesktopMainScaffold::setBody(QWidget* body)
{
    if (_body) {
        _main->layout()->removeWidget(_body);
        delete _body;
    }
    _body = body;
    if (!_body) {
        _body = new QWidget;
        _body->setObjectName(QStringLiteral("emptyBody"));
    }
    _main->layout()->addWidget(_body, 1);
}

// Takes plain progress from 0 to 1 and does the easing itself, so _value stays linear and the
// listener can work out the remaining time from it. At 0.25 the cubic curve gives 4 * 0.25³ =
// 0.0625: a menu 240 wide would show 15 pixels and stand at x = -225, its right edge leading.
void DesktopMainScaffold::applySlide(qreal value)
{
    _value = value;
    const qreal eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(value);
    const int shown = int(std::round(eased * DesktopSideMenu::width));
    _menuClip->setFixedWidth(shown);
    // A clip of no width is hidden too, so the keyboard focus cannot reach the menu inside it.
    _menuClip->setVisible(shown > 0);
    _sideMenu->setGeometry(shown - DesktopSideMenu::width, 0, DesktopSideMenu::width, height());
}

void DesktopMainScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The menu is in no layout, so its height has to be set again here; the unchanged _value keeps
    // its sideways position.
    applySlide(_value);
}

void DesktopMainScaffold::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (_picture.isNull()) {
        // Transparent only when the window's effect shows through.
        if (!Global::isEnableWindowEffect)
            painter.fillRect(rect(), CurrentTheme::tokens().background);
        return;
    }
    // Scaled to cover the whole window, centred.
    const QSize size = _picture.size().scaled(this->size(), Qt::KeepAspectRatioByExpanding);
    // A picture of 1000 by 500 in a window of 800 by 600 grows to 1200 by 600 and starts at x =
    // (800 - 1200) / 2 = -200, losing 200 pixels on either side.
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, _picture);
}
