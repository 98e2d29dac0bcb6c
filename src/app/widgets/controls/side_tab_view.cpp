/*
 * Shows one page at a time, chosen from a column of checkable buttons, and slides the new page up
 * into place. A click, an arrow key and a call from code all pass through setCurrentIndex, which
 * swaps the pages, starts the slide and reports the change. A tab's index is at once its place in
 * the column, its id in the button group and its position in both lists, so these must stay in
 * step. An accessibility factory gives the tabs, the column and the pages their roles.
 */
#include "app/widgets/controls/side_tab_view.h"

#include "app/core/timing/motion.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kBarWidth = 140;
// How far below its place a new page starts.
constexpr int kSlideDistance = 24;

class SideTabAccessible : public QAccessibleWidget {
  public:
    explicit SideTabAccessible(SideTab* tab) : QAccessibleWidget(tab, QAccessible::PageTab)
    {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        // The cast holds because the factory makes this interface only for objects whose class
        // name is SideTab.
        s.selected = static_cast<SideTab*>(widget())->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<SideTab*>(widget())->click();
    }
};

// The column and the pages carry no class name of their own to go by, so a property on the widget
// tells their role. A null result leaves the object to Qt's other factories.
QAccessibleInterface* sideTabFactory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("SideTab"))
        return new SideTabAccessible(static_cast<SideTab*>(object));
    auto* widget = static_cast<QWidget*>(object);
    if (widget->property("sideTabRole").toString() == QLatin1String("list"))
        return new QAccessibleWidget(widget, QAccessible::PageTabList);
    if (widget->property("sideTabRole").toString() == QLatin1String("page"))
        return new QAccessibleWidget(widget, QAccessible::PropertyPage);
    return nullptr;
}

void installAccessibility()
{
    // A static local is initialised once, so the factory is installed a single time however many
    // tabs and views are built.
    static const bool installed = [] {
        QAccessible::installFactory(sideTabFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

SideTab::SideTab(Icons::Glyph glyph, const QString& caption, QWidget* parent)
    : QAbstractButton(parent), _glyph(glyph)
{
    installAccessibility();
    setCheckable(true);
    setText(caption);
    setAccessibleName(caption);
    setCursor(Qt::PointingHandCursor);
    // Drawn again as the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
    // One tab of the column takes the focus; the arrows move it on.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(CurrentTheme::instance(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void SideTab::paintEvent(QPaintEvent*)
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(6, 3, -6, -3);
    // Hover and choice share this fill; the accent colour and the bold caption tell the chosen tab
    // apart.
    if (isChecked() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.hover);
        painter.drawRoundedRect(box, t.cornerRadius, t.cornerRadius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(t.accent, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, t.cornerRadius, t.cornerRadius);
    }
    const QColor colour = isChecked() ? t.accent : t.text;
    const int iconSize = 16;
    const QPixmap icon = Icons::pixmap(_glyph, colour, iconSize, devicePixelRatioF());
    painter.drawPixmap(QPoint(18, (height() - iconSize) / 2), icon);
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(isChecked());
    painter.setFont(f);
    painter.setPen(colour);
    // The caption starts at 18 + 16 + 10 = 44 and is width() - 50 wide, so in a tab of 140 it ends
    // at 134, the right edge of the box.
    painter.drawText(QRect(18 + iconSize + 10, 0, width() - iconSize - 34, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

SideTabView::SideTabView(QWidget* parent)
    : QWidget(parent), _bar(new QWidget(this)), _barLayout(new QVBoxLayout(_bar)),
      _area(new QWidget(this)), _group(new QButtonGroup(this))
{
    installAccessibility();
    setObjectName(QStringLiteral("sideTabView"));
    _bar->setObjectName(QStringLiteral("sideTabBar"));
    _bar->setProperty("sideTabRole", QStringLiteral("list"));
    _bar->setFixedWidth(kBarWidth);
    _barLayout->setContentsMargins(0, 4, 0, 4);
    _barLayout->setSpacing(2);
    // The stretch goes in first and stays last, since addTab inserts each tab before it; it keeps
    // the tabs at the top.
    _barLayout->addStretch(1);
    _area->setObjectName(QStringLiteral("sideTabPages"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(_bar);
    auto* rule = new QWidget(this);
    rule->setObjectName(QStringLiteral("sideTabRule"));
    rule->setFixedWidth(1);
    // The colour is written into the style sheet as text, so a theme change has to build the sheet
    // again.
    auto paintRule = [rule] {
        rule->setStyleSheet(QStringLiteral("background: %1;")
                                .arg(PaintUtil::css(CurrentTheme::tokens().divider)));
    };
    paintRule();
    connect(CurrentTheme::instance(), &CurrentTheme::changed, rule, paintRule);
    row->addWidget(rule);
    row->addWidget(_area, 1);

    _group->setExclusive(true);
    // idClicked comes from clicks and not from setChecked, so setCurrentIndex can check a tab
    // without being called again.
    connect(_group, &QButtonGroup::idClicked, this, &SideTabView::setCurrentIndex);
    connect(&_switch, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _slide = value.toReal();
        placePages();
    });
}

int SideTabView::addTab(Icons::Glyph glyph, const QString& caption, QWidget* page)
{
    // Taken before the lists grow, so the first tab gets 0 and the next one 1.
    const int index = count();
    auto* tab = new SideTab(glyph, caption, _bar);
    tab->setObjectName(QStringLiteral("sideTab%1").arg(index));
    tab->installEventFilter(this);
    _barLayout->insertWidget(index, tab);
    _group->addButton(tab, index);
    _tabs.append(tab);
    page->setParent(_area);
    page->setProperty("sideTabRole", QStringLiteral("page"));
    if (page->accessibleName().isEmpty())
        page->setAccessibleName(caption);
    page->hide();
    _pages.append(page);
    // The first page stands in place at once, without a slide and without currentChanged.
    if (_current < 0) {
        _current = index;
        tab->setChecked(true);
        page->show();
        placePages();
    }
    return index;
}

void SideTabView::setTabText(int index, const QString& caption)
{
    // value() gives null for an index out of range, so such a call changes nothing.
    if (SideTab* tab = _tabs.value(index)) {
        tab->setText(caption);
        tab->setAccessibleName(caption);
        _pages[index]->setAccessibleName(caption);
    }
}

void SideTabView::setCurrentIndex(int index)
{
    // Choosing the current tab again neither restarts the slide nor emits currentChanged.
    if (index < 0 || index >= count() || index == _current)
        return;
    if (QWidget* old = _pages.value(_current))
        old->hide();
    _current = index;
    _tabs[index]->setChecked(true);
    _pages[index]->show();
    _slide = 0;
    // When tween returns false the page goes straight to its place, as _slide 1 means no offset.
    if (!PaintUtil::tween(_switch, Motion::sideTabSwitch, 0.0, 1.0, isVisible()))
        _slide = 1;
    placePages();
    emit currentChanged(index);
}

void SideTabView::placePages()
{
    // At _slide 0.25 the page stands int(0.75 * 24) = 18 pixels low, and at 1 it stands at 0.
    // Hidden pages get the full size too, so they already fit when they are shown.
    const int offset = int((1 - _slide) * kSlideDistance);
    for (int i = 0; i < count(); ++i)
        _pages[i]->setGeometry(0, i == _current ? offset : 0, _area->width(), _area->height());
}

void SideTabView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePages();
}

bool SideTabView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int at = _tabs.indexOf(static_cast<SideTab*>(watched));
        const int key = static_cast<QKeyEvent*>(event)->key();
        int next = -1;
        // Both directions wrap round: of three tabs, Down on the last gives (2 + 1) % 3 = 0 and Up
        // on the first gives (0 + 3 - 1) % 3 = 2.
        if (key == Qt::Key_Down)
            next = (at + 1) % count();
        else if (key == Qt::Key_Up)
            next = (at + count() - 1) % count();
        if (at >= 0 && next >= 0) {
            setCurrentIndex(next);
            _tabs[next]->setFocus(Qt::TabFocusReason);
            // Keeps the key from the button, which has its own handling of arrows.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
