/*
 * Builds a new column of chips at each opening and hands it to the dialog layer, so the colours
 * are those of the theme at that moment. The menu object is a child of its button and installs
 * itself as the tap handler, which makes constructing it enough to wire it up.
 */
#include "app/widgets/buttons/popup_menu.h"

#include "app/core/timing/motion.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/text_button.h"
#include "app/widgets/dialog/dialog_host.h"
#include "app/widgets/dialog/styled_dialog.h"
#include "app/widgets/theme/current_theme.h"

#include <QPushButton>
#include <QVBoxLayout>

PopupMenu::PopupMenu(HoverIconButton* button, QList<PopupMenuItemData> items)
    : QObject(button), _button(button), _items(std::move(items))
{
    button->setOnTap([this] { open(); });
}

QWidget* PopupMenu::open()
{
    DialogHost* host = DialogHost::instance();
    // Without a host to show it in, or once the button is gone, nothing opens and the caller gets
    // null.
    if (!_button || !host)
        return nullptr;
    const ThemeTokens& t = CurrentTheme::tokens();
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("popupMenu"));
    column->setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (const PopupMenuItemData& item : _items) {
        auto* chip = new QPushButton(Icons::icon(item.icon, t.text, 14), item.label, column);
        chip->setObjectName(QStringLiteral("popupMenuItem"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                           " border-radius: 6px; padding: 8px; font-size: 12px;"
                                           " text-align: left; }"
                                           " QPushButton:hover, QPushButton:focus { color: %3; }")
                                .arg(t.surface.name(), t.text.name(), t.accent.name()));
        layout->addWidget(chip, 0, Qt::AlignLeft);
        // The lambda holds its own copy of the action and uses the column as context, so an open
        // chip depends neither on this object nor on its list.
        QObject::connect(chip, &QPushButton::clicked, column, [column, onPressed = item.onPressed] {
            // A second click while the menu closes runs nothing.
            DialogHost* host = DialogHost::instance();
            if (!host || !host->isOpen(column))
                return;
            if (onPressed)
                runGuarded("PopupMenuItemData.onPressed", onPressed);
            // Reached even when the action throws, since runGuarded() catches the exception.
            StyledDialog::dismissOwn(column);
        });
    }
    // The position is given in the coordinates of the host's window, which must be an ancestor of
    // the button for mapTo(). A 30 x 30 button at (100, 40) there has its centre at (115, 55), so
    // the menu's position is (110, 85).
    const QPoint centre =
        _button->mapTo(host->window(), QPoint(_button->width() / 2, _button->height() / 2));
    DialogOptions options;
    options.animationMs = Motion::popupMenuSpring.milliseconds;
    options.maskColor = t.popupShade;
    options.position = centre + QPoint(-5, 30);
    StyledDialog::show(column, options);
    return column;
}
