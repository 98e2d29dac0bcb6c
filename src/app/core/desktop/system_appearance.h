#pragma once

// Whether the desktop is in dark mode: the freedesktop settings portal on
// Linux, the registry on Windows; light elsewhere.
class SystemAppearance {
  public:
    virtual ~SystemAppearance() = default;
    virtual bool isDarkMode() const = 0;
};

class DesktopAppearance final : public SystemAppearance {
  public:
    bool isDarkMode() const override;
};
