#pragma once

#include "app/widgets/painting/icons.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

#include <QMenu>
class QWidget;

// One entry of a context menu; an empty label makes a separator.
struct DesktopContextMenuItem {
    std::optional<Icons::Glyph> icon;
    QString label;
    std::function<void()> onPressed; // none: drawn disabled
    QString shortcutLabel;           // text only: the menu binds no key

    static DesktopContextMenuItem divider() { return {}; }
    bool isDivider() const { return label.isEmpty(); }
};

// The right-click menu of a region. The items are given afresh each time, so
// that they reflect the state at the click. Shortcut labels are text at the
// right end; the keys stay with whoever binds them, so they act exactly once.
class DesktopContextMenu : public QObject {
    Q_OBJECT

  public:
    using Items = std::function<QList<DesktopContextMenuItem>()>;

    DesktopContextMenu(QWidget* region, Items items);
    DesktopContextMenu(QWidget* region, QList<DesktopContextMenuItem> items);

    // Opens the menu at a point of the region, without blocking.
    QMenu* openAt(const QPoint& regionPoint);
    QMenu* menu() const { return _menu; }

    // The menu built from items, styled by the theme; shared with other menus.
    static QMenu* build(const QList<DesktopContextMenuItem>& items, QWidget* parent);
    static QString styleSheet();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> _region;
    Items _items;
    QPointer<QMenu> _menu;
};
