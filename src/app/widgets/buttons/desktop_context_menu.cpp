/*
 * Opens a popup menu when a watched widget receives a context menu event. The event filter passes
 * the click position to openAt, which asks the item callback for entries, has build turn them into
 * a themed QMenu and shows it. Region and menu are held in guarded pointers, so either may be
 * destroyed first. The static build works without an instance.
 */
#include "app/widgets/buttons/desktop_context_menu.h"

#include "app/widgets/buttons/text_button.h"
#include "app/widgets/painting/paint_util.h"
#include "app/widgets/theme/current_theme.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

DesktopContextMenu::DesktopContextMenu(QWidget* region, Items items)
    : QObject(region), _region(region), _items(std::move(items))
{
    region->setContextMenuPolicy(Qt::DefaultContextMenu);
    region->installEventFilter(this);
}

DesktopContextMenu::DesktopContextMenu(QWidget* region, QList<DesktopContextMenuItem> items)
    : DesktopContextMenu(region, [items] { return items; })
{
}

QString DesktopContextMenu::styleSheet()
{
    const ThemeTokens& t = CurrentTheme::tokens();
    QColor border = t.onBackground;
    border.setAlphaF(0.05);
    QColor disabled = t.text;
    // Scales the text's own opacity instead of replacing it: text at 0.8 gives 0.56.
    disabled.setAlphaF(t.text.alphaF() * 0.7);
    // The theme's hover tint, in the accent so that it shows on the menu card.
    QColor hover = t.accent;
    // setAlpha counts to 255, unlike setAlphaF above, so 28 is about 11% opaque.
    hover.setAlpha(28);
    return QStringLiteral("QMenu { background: %1; border: 1px solid %2; border-radius: 6px;"
                          " padding: 4px 0; color: %3; font-size: 12px; }"
                          " QMenu::item { padding: 6px 16px 6px 12px; background: transparent; }"
                          " QMenu::item:selected { background: %4; color: %5; }"
                          " QMenu::item:disabled { color: %6; }"
                          " QMenu::separator { height: 1px; background: %7; margin: 4px 8px; }"
                          " QMenu::icon { padding-left: 10px; }")
        .arg(PaintUtil::css(t.menuSurface), PaintUtil::css(border), PaintUtil::css(t.text),
             PaintUtil::css(hover), PaintUtil::css(t.accent), PaintUtil::css(disabled),
             PaintUtil::css(t.divider));
}

QMenu* DesktopContextMenu::build(const QList<DesktopContextMenuItem>& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("contextMenu"));
    // The menu deletes itself once closed, so callers must not keep a raw pointer to it; _menu
    // then becomes null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(styleSheet());
    const ThemeTokens& t = CurrentTheme::tokens();
    for (const DesktopContextMenuItem& item : items) {
        // An empty label wins over the other fields: an icon or callback set on such an item is
        // dropped.
        if (item.isDivider()) {
            menu->addSeparator();
            continue;
        }
        // "Label\tShortcut": the menu draws the part after the tab at the
        // right end, as text; setShortcut would bind the key a second time.
        const QString text = item.shortcutLabel.isEmpty()
                                 ? item.label
                                 : item.label + QLatin1Char('\t') + item.shortcutLabel;
        QAction* action = menu->addAction(text);
        if (item.icon)
            action->setIcon(Icons::icon(*item.icon, t.text, 16));
        action->setEnabled(static_cast<bool>(item.onPressed));
        if (item.onPressed) {
            // The callback is captured by copy because the item list may be gone before the click,
            // as the temporary in openAt is.
            QObject::connect(action, &QAction::triggered, menu, [onPressed = item.onPressed] {
                runGuarded("DesktopContextMenuItem.onPressed", onPressed);
            });
        }
    }
    return menu;
}

QMenu* DesktopContextMenu::openAt(const QPoint& regionPoint)
{
    if (!_region)
        return nullptr;
    // Closes a menu still open from an earlier call, since _menu tracks just one.
    if (_menu)
        _menu->close();
    _menu = build(_items(), _region);
    _menu->popup(_region->mapToGlobal(regionPoint));
    return _menu;
}

bool DesktopContextMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _region && event->type() == QEvent::ContextMenu) {
        openAt(static_cast<QContextMenuEvent*>(event)->pos());
        // Consumes the event, so the region's own context menu handling does not run as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
