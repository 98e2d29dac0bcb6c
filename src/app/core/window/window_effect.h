#pragma once

#include "app/core/global/global.h"

// The window's translucency effect. Linux has none, so there every call does
// nothing (and Global::isEnableWindowEffect keeps the root view from asking);
// a platform with an effect gives its own implementation.
class WindowEffect {
  public:
    virtual ~WindowEffect() = default;
    virtual void hideWindowButtons() {}
    virtual void setEffect(const WindowEffectSetting& setting) { Q_UNUSED(setting); }
};
