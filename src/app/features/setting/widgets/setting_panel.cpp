/*
 * Builds the sliding panel once in its constructor, with captions left empty until _translate
 * fills them; the same method runs again when the language changes. Theme changes arrive by two
 * ways: CurrentTheme has the icon, the footer and the ground coloured anew, while ThemeCubit's
 * state moves the switch. A toggle of the switch goes to ThemeCubit, and the listener on that
 * cubit brings the switch in line when the theme is changed elsewhere. The widget is wider than
 * the panel one sees, because the shadow is painted inside it at the left.
 */
#include "app/features/setting/widgets/setting_panel.h"

#include "app/core/desktop/browser.h"
#include "app/core/global/global.h"
#include "app/core/theme/theme_cubit.h"
#include "app/core/timing/motion.h"
#include "app/features/profile/profile_cubit.h"
#include "app/features/setting/pages/setting_dialog.h"
#include "app/features/setting/widgets/setting_entry.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/controls/animated_switch.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/painting/shadow_painter.h"
#include "app/widgets/theme/current_theme.h"
#include "core/app_settings.h"
#include "platform/locator/service_locator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Also the distance by which paintEvent lets the card run past the right edge.
constexpr qreal kRadius = 12;

// Only the opacity depends on the theme. The blur is 16 in both, which matters because the
// constructor takes the margin from this shadow once and does not measure it again when the theme
// changes.
ShadowPainter::Shadow panelShadow()
{
    const bool dark = CurrentTheme::tokens().isDark;
    return {.color = dark ? QColor(0, 0, 0, 160) : QColor(0, 0, 0, 40), .blur = 16};
}

// Does nothing when no Browser is registered or the address is empty, so an entry without a page
// can still be clicked.
void openPage(const QString& address)
{
    auto& locator = ServiceLocator::instance();
    if (locator.isRegistered<Browser>() && !address.isEmpty())
        locator.get<Browser>().open(QUrl(address));
}

// Empty when no ProfileCubit is registered, so the panel can be built without a profile.
QString userName()
{
    auto& locator = ServiceLocator::instance();
    return locator.isRegistered<ProfileCubit>() ? locator.get<ProfileCubit>().state().user.username
                                                : QString();
}

} // namespace

SettingPanel::SettingPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("settingPanel"));
    const int shadow = ShadowPainter::margin(panelShadow());
    // The left margin holds the shadow, which is no part of the panel.
    setContentsMargins(shadow, 0, 0, 0);
    // panelWidth is the visible part alone; paintEvent takes the shadow's share off again.
    setFixedWidth(panelWidth + shadow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16 + shadow, 0, 16, 16);
    column->setSpacing(4);
    column->addSpacing(50);

    _name = new QLabel(this);
    _name->setObjectName(QStringLiteral("settingPanelUser"));
    QFont bold = _name->font();
    bold.setPointSize(18);
    bold.setBold(true);
    _name->setFont(bold);
    // Read once, when the panel is built.
    const QString user = userName();
    // Cut to 260 - 32 = 228 pixels; the accessible name and the tooltip below keep the whole name.
    _name->setText(QFontMetrics(bold).elidedText(user, Qt::ElideRight, panelWidth - 32));
    _name->setAccessibleName(user);
    _name->setToolTip(user);
    column->addWidget(_name);
    column->addSpacing(8);
    column->addWidget(settingDivider(this));

    _setting = new SettingEntry(Icons::Glyph::setting, QString(), std::nullopt, this);
    _setting->setObjectName(QStringLiteral("settingEntry"));
    // The panel is dismissed before the settings open, and the lambda captures nothing, so it
    // touches no member of a panel that is being closed.
    connect(_setting, &QAbstractButton::clicked, this, [] {
        StyledDialog::dismiss();
        showSettingDialog();
    });
    column->addWidget(_setting);

    _feedback = new SettingEntry(Icons::Glyph::feedback, QString(), Icons::Glyph::openExternal, this);
    _feedback->setObjectName(QStringLiteral("feedbackEntry"));
    // The address is read at the click, not when the panel is built, so the setting in force at
    // that moment is the one opened.
    connect(_feedback, &QAbstractButton::clicked, this,
            [] { openPage(AppSettings::current().feedbackPage); });
    column->addWidget(_feedback);

    _releaseNotes =
        new SettingEntry(Icons::Glyph::notes, QString(), Icons::Glyph::openExternal, this);
    _releaseNotes->setObjectName(QStringLiteral("releaseNotesEntry"));
    connect(_releaseNotes, &QAbstractButton::clicked, this,
            [] { openPage(AppSettings::current().releaseNotesPage); });
    column->addWidget(_releaseNotes);
    column->addWidget(settingDivider(this));

    // The row itself does nothing; its switch changes the theme.
    auto* themeRow = new QWidget(this);
    themeRow->setObjectName(QStringLiteral("themeRow"));
    themeRow->setFixedHeight(36);
    auto* row = new QHBoxLayout(themeRow);
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(10);
    auto* themeIcon = new QLabel(themeRow);
    _themeCaption = new QLabel(themeRow);
    QFont small = _themeCaption->font();
    small.setPixelSize(12);
    _themeCaption->setFont(small);
    QColor knobOnDark(Qt::black);
    knobOnDark.setAlphaF(0.87);
    _themeSwitch = new AnimatedSwitch({.width = 56,
                                       .height = 24,
                                       .activeColor = knobOnDark,
                                       .inactiveColor = QColor(0xFF70C1B3),
                                       .activeIcon = Icons::Glyph::moon,
                                       .inactiveIcon = Icons::Glyph::sun},
                                      themeRow);
    _themeSwitch->setObjectName(QStringLiteral("themeSwitch"));
    row->addWidget(themeIcon);
    row->addWidget(_themeCaption, 1);
    row->addWidget(_themeSwitch);
    column->addWidget(themeRow);
    // The icon's colour is fixed in its pixmap, so a new theme needs a new pixmap, not just a
    // repaint. The update is for the gradient and the shadow, which paintEvent draws from the
    // theme.
    auto paintIcon = [this, themeIcon] {
        themeIcon->setPixmap(Icons::pixmap(Icons::Glyph::sun, CurrentTheme::tokens().text, 16,
                                           devicePixelRatioF()));
        _paintFooter();
        update();
    };
    paintIcon();
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, paintIcon);

    auto& theme = ServiceLocator::instance().get<ThemeCubit>();
    // Set before the toggled signal is connected, so the starting position cannot ask for a theme
    // change.
    _themeSwitch->setOn(theme.state().appTheme == AppThemes::dark);
    connect(_themeSwitch, &AnimatedSwitch::toggled, this, [&theme](bool dark) {
        theme.changeTheme(dark ? AppThemes::dark : AppThemes::light);
    });
    // Covers changes that did not start at this switch. Dark is on and anything else is off.
    theme.listen(this, [this](const ThemeState&, const ThemeState& next) {
        _themeSwitch->setOn(next.appTheme == AppThemes::dark);
    });

    // Takes up the spare height, which keeps the footer at the bottom.
    column->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    auto* logo = new QLabel(this);
    logo->setPixmap(PaintUtil::svgPicture(QStringLiteral(":/imgs/logo.svg"), 16,
                                          devicePixelRatioF()));
    // Holds the logo at 16 logical pixels whatever the resolution of its pixmap.
    logo->setFixedSize(16, 16);
    logo->setScaledContents(true);
    auto* product = new QLabel(QStringLiteral("Penmoor"), this);
    product->setObjectName(QStringLiteral("settingPanelProduct"));
    auto* version = new QLabel(QStringLiteral("V") + Global::version, this);
    version->setObjectName(QStringLiteral("settingPanelVersion"));
    for (QLabel* label : {product, version}) {
        QFont f = label->font();
        f.setPointSize(14);
        label->setFont(f);
    }
    footer->addWidget(logo);
    footer->addWidget(product);
    footer->addStretch(1);
    footer->addWidget(version);
    column->addLayout(footer);
    // Comes last because it writes to the entries, the theme caption and the switch, which all
    // have to exist by then.
    _translate();
}

// setFixedWidth has set the minimum width too, so this is the panel plus its shadow. The height is
// the largest Qt allows, which leaves the limit to whoever places the panel.
QSize SettingPanel::sizeHint() const
{
    return {minimumWidth(), QWIDGETSIZE_MAX};
}

void SettingPanel::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The left margin set in the constructor carries the shadow's width to here.
    const int shadow = contentsMargins().left();
    // Only the left corners are round: the right edge meets the window's.
    const QRectF panel(shadow, 0, width() - shadow, height());
    // The card is 12 wider than the panel, so its right corners fall outside. With a shadow of s
    // the panel spans s to s + 260 and the card s to s + 272: the right corners begin to curve
    // only at s + 260, and the panel's right edge stays straight.
    const QRectF card = panel.adjusted(0, 0, kRadius, 0);
    // Painted before the clip is set: the shadow lies left of the panel, where the clip would cut
    // it away.
    ShadowPainter::paint(painter, card, kRadius, panelShadow());
    // Runs from the lower left to the upper right; the dark theme uses its own tokens, the light
    // one two fixed colours.
    QLinearGradient ground(panel.bottomLeft(), panel.topRight());
    ground.setColorAt(0, t.isDark ? t.appBarBackground : QColor(0xFFF1F9F7));
    ground.setColorAt(1, t.isDark ? t.primary : QColor(0xFFDDDDDD));
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    painter.setClipRect(panel);
    painter.fillPath(shape, ground);
}

// Creates its localizations on each call and sets every translated text again, so it can run any
// number of times. A text added to the panel has to be set here as well, or it keeps its old
// language.
void SettingPanel::_translate()
{
    const UxLocalizations l10n;
    setAccessibleName(l10n.setting());
    _setting->setCaption(l10n.setting());
    _feedback->setCaption(l10n.feedback());
    _releaseNotes->setCaption(l10n.releaseNotes());
    _themeCaption->setText(l10n.theme());
    _themeSwitch->setAccessibleName(l10n.theme());
}

void SettingPanel::_paintFooter()
{
    // The product's name and version are white in the dark theme, black in the light one.
    const QString ink = CurrentTheme::tokens().isDark ? QStringLiteral("white")
                                                      : QStringLiteral("black");
    // The two labels are not kept as members, so they are found by object name; the names here
    // have to match those given in the constructor.
    for (auto* label : findChildren<QLabel*>())
        if (label->objectName() == u"settingPanelProduct" ||
            label->objectName() == u"settingPanelVersion")
            label->setStyleSheet(QStringLiteral("color: %1;").arg(ink));
}

void SettingPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        _translate();
    QWidget::changeEvent(event);
}

// The host is checked before the panel is created, since the panel is made without a parent and
// would have no layer to go into.
DialogLayer* showSettingPanel()
{
    if (!DialogHost::instance())
        return nullptr;
    return StyledDialog::show(
        new SettingPanel,
        DialogOptions{.alignment = Qt::AlignRight | Qt::AlignTop,
                      .animationMs = Motion::settingPanelSlide.milliseconds});
}
