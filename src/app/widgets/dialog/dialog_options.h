#pragma once

#include "app/core/timing/motion.h"

#include <QColor>
#include <QPoint>

#include <optional>

// How a dialog layer opens: where the view sits, how long its opening and
// closing take (before the motion scale) and the colour of its shade.
struct DialogOptions {
    Qt::Alignment alignment = Qt::AlignCenter;
    int animationMs = Motion::dialogOpen.milliseconds;
    QColor maskColor; // invalid: the theme's dialog shade (black at 35 %)
    // A fixed top-left corner in the window instead of the alignment; the view
    // is kept inside the window.
    std::optional<QPoint> position;
};
