#pragma once

#include <functional>

class FontCubit;
class ProfileCubit;
class StoragePermission;

// What the font chooser and the font field work with. The app-wide holders
// live for the whole run, so references are enough.
struct FontFamilyServices {
    FontCubit& fonts;
    // Where the chosen family is kept and from where it is sent to the account.
    ProfileCubit& profile;
    // Asked before a font is downloaded.
    StoragePermission& permission;
    // Reloads the open page, so that the editor takes the new family.
    std::function<void()> refreshPage;

    // The app-wide ones, from the service locator; the page is refreshed
    // through the writing state.
    static FontFamilyServices fromLocator();
};
