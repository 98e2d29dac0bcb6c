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
inline constexpr Entry imagePreviewFade{300, QEasingCurve::Linear};

} // namespace Motion
