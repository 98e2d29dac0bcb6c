#pragma once

#include "app/widgets/painting/icons.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class HoverIconButton;
class QWidget;

struct PopupMenuItemData {
    Icons::Glyph icon;
    QString label;
    std::function<void()> onPressed;
};

// A column of chips that springs out below an icon button over a shaded
// window; a chip runs its action and closes the menu, the shade only closes.
class PopupMenu : public QObject {
    Q_OBJECT

  public:
    PopupMenu(HoverIconButton* button, QList<PopupMenuItemData> items);

    // Opens the menu; returns the column of chips shown.
    QWidget* open();

  private:
    QPointer<HoverIconButton> _button;
    QList<PopupMenuItemData> _items;
};
