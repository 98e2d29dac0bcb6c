/*
 * Holds the theme in force and builds its state from a theme object, a mode and a font family.
 * toggle() and followSystemTheme() both go through changeTheme(), which emits only when the mode
 * differs; onChange() then starts the save. The font family is read from the profile at each
 * request, because it can change while the mode stays.
 */
#include "app/core/theme/theme_cubit.h"

#include "app/core/desktop/system_appearance.h"
#include "app/core/profile/profile_keeper.h"
#include "domain/core/enums.h"
#include "core/utils/fire_and_forget.h"
#include "platform/locator/service_locator.h"

// The font family comes as an argument, so construction needs no registered ProfileKeeper. `theme`
// and `appearance` are kept as references and must outlive the cubit.
ThemeCubit::ThemeCubit(const PenmoorTheme& theme, AppThemes appTheme, const QString& fontFamily,
                       const SystemAppearance& appearance)
    : Cubit(stateOf(theme, appTheme, fontFamily)), _theme(theme), _appearance(appearance)
{
}

ThemeState ThemeCubit::stateOf(const PenmoorTheme& theme, AppThemes appTheme,
                               const QString& fontFamily)
{
    const bool dark = appTheme == AppThemes::dark;
    return ThemeState{
        .appTheme = appTheme,
        .themeData = dark ? theme.darkTheme() : theme.lightTheme(),
        .markdownStyleSheet = dark ? theme.darkMarkdownStyleSheet(fontFamily)
                                   : theme.lightMarkdownStyleSheet(fontFamily),
    };
}

QString ThemeCubit::_profileFontFamily() const
{
    const Profile& profile = ServiceLocator::instance().get<ProfileKeeper>().currentProfile();
    // Without a desktop setting the family is empty, which the style sheet takes as not set.
    return profile.desktopSetting ? profile.desktopSetting->fontFamily : QString();
}

ThemeState ThemeCubit::getThemeSatate(AppThemes appTheme) const
{
    return stateOf(_theme, appTheme, _profileFontFamily());
}

void ThemeCubit::changeTheme(AppThemes appTheme)
{
    // Returning here also spares a save and a sync when the mode stays the same.
    if (appTheme == state().appTheme)
        return;
    emitState(getThemeSatate(appTheme));
}

void ThemeCubit::toggle()
{
    changeTheme(state().appTheme == AppThemes::light ? AppThemes::dark : AppThemes::light);
}

void ThemeCubit::followSystemTheme()
{
    // A single reading, not a subscription: a later change of the system's mode needs another
    // call.
    changeTheme(_appearance.isDarkMode() ? AppThemes::dark : AppThemes::light);
}

MarkdownStyleSheet ThemeCubit::markdownStyleSheet() const
{
    return stateOf(_theme, state().appTheme, _profileFontFamily()).markdownStyleSheet;
}

void ThemeCubit::onChange(const ThemeState&, const ThemeState& next)
{
    // The number stored for dark must stay 1, since appThemeFromIndex() reads anything else as
    // light.
    const int index = enumIndex(next.appTheme);
    auto& profiles = ServiceLocator::instance().get<ProfileKeeper>();
    fireAndForget(profiles.changeProfile([index](Profile& p) { p.appTheme = index; }, true),
                  QStringLiteral("theme not stored"));
}
