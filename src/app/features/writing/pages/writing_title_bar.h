#pragma once

#include "app/features/side_menu/widgets/desktop_main_scaffold.h"

#include <QString>

#include <functional>

class Clock;
class NetworkCubit;
class SideMenuCubit;
class SyncCubit;

// What the writing screen's title row acts on.
struct WritingTitleBarServices {
    SideMenuCubit& sideMenu;
    SyncCubit& sync;
    NetworkCubit& network;
    std::function<QString()> userId;
    const Clock& clock;
};

// The writing screen's title row, left to right: the side-menu button while
// the menu is hidden, the window's drag area, the sync button, the settings
// button, the menu with the shortcut sheet, and the gap before the window's edge.
DesktopMainScaffold::TitleBarActions writingTitleBarActions(WritingTitleBarServices services);
