#pragma once

#include "platform/state/cubit.h"

#include <optional>

struct SideMenuState {
    bool isShow = true;
    bool operator==(const SideMenuState&) const = default;
};

// Whether the side menu is shown; each change is stored in the profile of
// this machine only.
class SideMenuCubit : public Cubit<SideMenuState> {
    Q_OBJECT
  public:
    explicit SideMenuCubit(SideMenuState initial) : Cubit(initial) {}

    // Shows or hides the menu; without an argument, flips it.
    void toggle(std::optional<bool> isShow = std::nullopt)
    {
        emitState(SideMenuState{isShow.value_or(!state().isShow)});
    }

  protected:
    void onChange(const SideMenuState& previous, const SideMenuState& next) override;
};
