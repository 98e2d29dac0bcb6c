#pragma once

#include <QColor>

// The colours and measures of one theme. The palette, the application's style
// sheet and every custom painter read them; nothing else in the program names
// a colour of the interface.
struct ThemeTokens {
    bool isDark = false;

    QColor accent;           // hover, selection, links, primary text buttons, toggles
    QColor primary;          // the theme's primary colour (light: white, dark: 0xFF50514F)
    QColor background;       // scaffold, window background
    QColor surface;          // dialogs, cards, menus
    QColor appBarBackground; // title bar, tool bars
    QColor bottomBar;
    QColor text;          // body text
    QColor secondaryText; // labels, hints, tool-bar text (grey)
    QColor icon;
    QColor divider;
    // The underline of the page title: the divider where that reads against
    // the page, lighter in the dark theme, where the divider nearly vanishes.
    QColor titleRule;
    QColor selection;  // text selection (accent at 50 %)
    QColor inputFocus; // focused input underline
    QColor snackBarBackground;
    QColor snackBarText;
    QColor fabBackground;
    QColor fabForeground;
    QColor chipBackground;
    QColor chipLabel;
    QColor tooltipBackground;
    QColor tooltipText;
    QColor tooltipBorder;
    QColor shade; // the barrier behind a dialog
    QColor error;
    QColor hover;         // background of a hovered entry
    QColor hint;          // hint text inside an empty input
    QColor dialogSurface; // dialog frames and form dialogs
    QColor menuSurface;   // context-menu card
    QColor onBackground;  // menu-card border (drawn at 5 %)
    QColor shadow;        // soft shadows of cards, toasts and menus
    QColor toastSuccess;
    QColor toastFail;
    QColor toastInfo;
    QColor loadingCard;
    QColor snackBackground;
    QColor snackForeground;
    QColor shimmerBase;
    QColor shimmerHighlight;
    QColor iconButtonRest; // an icon button's resting glyph
    QColor wordCount;
    QColor mutedButtonText; // "cancel" and other grey text buttons
    QColor dialogShade;     // default shade behind dialogs and the loading card (black at 35 %)
    QColor popupShade;      // behind a spring-out menu (black at 54 %)
    // The animated background's four colours: top start, top end, bottom start, bottom end.
    QColor backgroundGradient[4];

    int scrollbarThickness = 5;
    int iconSize = 18;
    int textSize = 14; // body text, pixels
    int toolbarTextSize = 14;
    int titleTextSize = 20; // app-bar title
    int cornerRadius = 4;   // list tiles, check boxes, input fields' top corners
    int tooltipWaitMs = 500;
    int dialogCornerRadius = 6;
    int cardCornerRadius = 12;

    static ThemeTokens light();
    static ThemeTokens dark();

    bool operator==(const ThemeTokens&) const = default;
};
