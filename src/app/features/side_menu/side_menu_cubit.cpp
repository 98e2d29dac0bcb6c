/*
 * Copies the menu's new visibility into the profile without waiting for the write; a failure does
 * not undo the state already shown.
 */
#include "app/features/side_menu/side_menu_cubit.h"

#include "app/features/profile/profile_cubit.h"
#include "core/utils/fire_and_forget.h"
#include "platform/locator/service_locator.h"

void SideMenuCubit::onChange(const SideMenuState&, const SideMenuState& next)
{
    const bool show = next.isShow;
    auto& profiles = ServiceLocator::instance().get<ProfileCubit>();
    fireAndForget(profiles.changeProfile([show](Profile& p) { p.showSideMenu = show; }, false),
                  QStringLiteral("side menu not stored"));
}
