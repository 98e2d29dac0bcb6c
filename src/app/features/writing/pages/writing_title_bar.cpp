/*
 * Builds the widgets of the writing screen's title row and wires them to the services passed in.
 * The result is a callable, not a row: each call creates a fresh set of widgets with no parent set
 * here, in left-to-right order, and hands them to the caller. The two button classes refresh their
 * texts on a language change event, while the search and settings buttons give their tip as a
 * function that looks the text up when called.
 */
#include "app/features/writing/pages/writing_title_bar.h"

#include "app/features/editor/keymap_dialog.h"
#include "app/features/search/widgets/search_dialog.h"
#include "app/features/setting/widgets/setting_panel.h"
#include "app/features/side_menu/side_menu_cubit.h"
#include "app/features/sync/widgets/sync_button.h"
#include "app/l10n/ux_localizations.h"
#include "app/widgets/buttons/hover_icon_button.h"
#include "app/widgets/buttons/popup_menu.h"
#include "app/widgets/window/move_bar.h"

#include <QEvent>
#include <QPointer>

namespace {

// Shown only while the side menu is hidden; a click slides it in.
class SideMenuButton : public HoverIconButton {
  public:
    explicit SideMenuButton(SideMenuCubit& sideMenu) : HoverIconButton(Icons::Glyph::menu)
    {
        setObjectName(QStringLiteral("sideMenuButton"));
        setIconSize(18);
        setTip(UxLocalizations().toggleSideMenu());
        // Holds the cubit by reference, so the cubit has to outlive this button.
        setOnTap([&sideMenu] { sideMenu.toggle(); });
        sideMenu.watch(this, [this](const SideMenuState& state) { setVisible(!state.isShow); });
    }

  protected:
    void changeEvent(QEvent* event) override
    {
        // The tip was set as finished text, so it has to be looked up again in the new language.
        if (event->type() == QEvent::LanguageChange)
            setTip(UxLocalizations().toggleSideMenu());
        HoverIconButton::changeEvent(event);
    }
};

// The menu of further actions; its one entry opens the shortcut sheet.
class MoreMenuButton : public HoverIconButton {
  public:
    MoreMenuButton() : HoverIconButton(Icons::Glyph::more)
    {
        setObjectName(QStringLiteral("moreMenuButton"));
        _translate();
    }

  protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            _translate();
        HoverIconButton::changeEvent(event);
    }

  private:
    // The menu keeps its entries' labels: a new language makes a new menu.
    void _translate()
    {
        const UxLocalizations l10n;
        setTip(l10n.moreMenuName());
        // On the first call, from the constructor, the pointer is null and the delete does
        // nothing. Later calls remove the menu with the old labels before its successor is made.
        delete _menu;
        _menu = new PopupMenu(
            this, {{Icons::Glyph::keyboard, l10n.keyboadShortcuts(), [] { showKeymapDialog(); }}});
    }

    // Turns null by itself if the menu is destroyed elsewhere, so the delete in `_translate` never
    // meets a dangling pointer.
    QPointer<PopupMenu> _menu;
};

// Opens the search over the window.
HoverIconButton* searchButton()
{
    auto* button = new HoverIconButton(Icons::Glyph::search);
    button->setTip([] { return UxLocalizations().search(); });
    button->setObjectName(QStringLiteral("searchButton"));
    button->setOnTap([] { showSearchDialog(); });
    return button;
}

// Slides the settings panel in from the right edge.
HoverIconButton* settingButton()
{
    auto* button = new HoverIconButton(Icons::Glyph::setting);
    button->setTip([] { return UxLocalizations().setting(); });
    button->setObjectName(QStringLiteral("settingButton"));
    button->setOnTap([] { showSettingPanel(); });
    return button;
}

} // namespace

DesktopMainScaffold::TitleBarActions writingTitleBarActions(WritingTitleBarServices services)
{
    // The copy of `services` still refers to the caller's cubits and clock, which must outlive the
    // callable and the rows it makes; only `userId` is copied as a value. The animation argument
    // is not used.
    return [services](QVariantAnimation*) {
        QList<QWidget*> row;
        row << new SideMenuButton(services.sideMenu);
        row << new MoveBar;
        row << searchButton();
        row << new SyncButton(services.sync, services.network, services.userId, services.clock);
        row << settingButton();
        row << new MoreMenuButton;
        auto* edge = new QWidget;
        edge->setObjectName(QStringLiteral("titleBarEdge"));
#ifdef Q_OS_WIN
        // A thin divider before the window buttons.
        edge->setFixedSize(1, 16);
        edge->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 80);"));
#else
        // Elsewhere the edge is an unstyled spacer: its 16 pixels of width make the gap.
        edge->setFixedSize(16, 1);
#endif
        row << edge;
        return row;
    };
}
