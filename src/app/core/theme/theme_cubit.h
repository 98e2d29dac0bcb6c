#pragma once

#include "app/core/theme/penmoor_theme.h"
#include "platform/state/cubit.h"

class SystemAppearance;

struct ThemeState {
    AppThemes appTheme = AppThemes::light;
    ThemeTokens themeData;
    // For the font family in force when the state was made; the preview
    // takes ThemeCubit::markdownStyleSheet(), which reads the current one.
    MarkdownStyleSheet markdownStyleSheet;
    bool operator==(const ThemeState& other) const { return appTheme == other.appTheme; }
};

// The current theme. Every change is stored in the profile and sent to the
// account with the desktop setting.
class ThemeCubit : public Cubit<ThemeState> {
    Q_OBJECT
  public:
    ThemeCubit(const PenmoorTheme& theme, AppThemes appTheme, const QString& fontFamily,
               const SystemAppearance& appearance);

    // The theme's data and its style sheet for the profile's font family.
    ThemeState getThemeSatate(AppThemes appTheme) const;
    void changeTheme(AppThemes appTheme);
    void toggle();
    // Takes the system's mode, dark or light.
    void followSystemTheme();
    // The current theme's Markdown style sheet for the font family the
    // profile holds now.
    MarkdownStyleSheet markdownStyleSheet() const;

  protected:
    void onChange(const ThemeState& previous, const ThemeState& next) override;

  private:
    static ThemeState stateOf(const PenmoorTheme& theme, AppThemes appTheme,
                              const QString& fontFamily);
    QString _profileFontFamily() const;

    const PenmoorTheme& _theme;
    const SystemAppearance& _appearance;
};
