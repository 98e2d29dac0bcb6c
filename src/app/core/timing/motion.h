#pragma once

#include <QEasingCurve>

// Every animation's duration and curve. The global scale comes from the
// environment variable PENMOOR_MOTION_SCALE (a factor, default 1); tests run
// with 0 so that every animation ends at once.
namespace Motion {

double scale();
// A duration of the table, scaled; 0 when motion is off.
int duration(int milliseconds);

struct Entry {
    int milliseconds;
    QEasingCurve::Type curve;
    int scaled() const { return duration(milliseconds); }
};

// Add each animation of the interface here, named for what moves.
inline constexpr Entry sideMenuSlide{250, QEasingCurve::OutCubic};
// The old screen fading out over the new one on a change of location.
inline constexpr Entry screenFade{300, QEasingCurve::InOutQuad};
// The sign-in card's content fading in.
inline constexpr Entry loginCardFade{300, QEasingCurve::Linear};
// The product name typed out on the sign-in card: a letter, and the pause
// before it is typed again.
inline constexpr Entry typewriterLetter{100, QEasingCurve::Linear};
inline constexpr Entry typewriterPause{1000, QEasingCurve::Linear};
inline constexpr Entry imagePreviewFade{300, QEasingCurve::Linear};
// The search bar sliding down into place, and its result list fading in.
inline constexpr Entry searchBarSlide{300, QEasingCurve::OutCubic};
inline constexpr Entry searchListFade{300, QEasingCurve::Linear};

// Dialog host: a dialog's default opening and closing, the loading card, toasts.
inline constexpr Entry dialogOpen{260, QEasingCurve::OutCubic};
inline constexpr Entry loadingFade{260, QEasingCurve::OutCubic};
inline constexpr Entry toastFade{200, QEasingCurve::Linear};
inline constexpr Entry tooltipUnfold{260, QEasingCurve::OutCubic};
inline constexpr Entry tooltipFade{300, QEasingCurve::Linear};
inline constexpr Entry placeholderFade{300, QEasingCurve::Linear};

// Form fields.
inline constexpr Entry switchKnob{300, QEasingCurve::InOutCubic};
inline constexpr Entry toggleIndicator{300, QEasingCurve::InOutCubic};
inline constexpr Entry toggleCaption{100, QEasingCurve::Linear};
inline constexpr Entry emojiTabIndicator{300, QEasingCurve::InOutCubic};

// Buttons and menus.
inline constexpr Entry loadingButtonShrink{500, QEasingCurve::InOutCubic};
inline constexpr Entry popupMenuSpring{200, QEasingCurve::OutCubic}; // fast out, slow in

// Looping decorations: one round of each.
inline constexpr Entry spinnerTurn{1000, QEasingCurve::Linear};
inline constexpr Entry shimmerSweep{1500, QEasingCurve::Linear};
inline constexpr Entry backgroundGradient{5000, QEasingCurve::Linear}; // each way
inline constexpr Entry waveRound{5000, QEasingCurve::Linear};          // at speed 1
// The font chooser's list as it appears.
inline constexpr Entry fontListFade{300, QEasingCurve::Linear};

// The zen panel fading in and out, and its typewriter scrolling.
inline constexpr Entry zenPanelFade{300, QEasingCurve::Linear};
inline constexpr Entry zenTypewriter{200, QEasingCurve::InOutCubic};
// The page of a side tab container sliding into place when another tab is chosen.
inline constexpr Entry sideTabSwitch{300, QEasingCurve::OutCubic};
// The settings panel sliding in from the window's right edge.
inline constexpr Entry settingPanelSlide{200, QEasingCurve::OutCubic};

// The white-noise chooser's chips appearing.
inline constexpr Entry whiteNoiseChipsFade{300, QEasingCurve::Linear};

} // namespace Motion
