#pragma once

#include "app/core/timing/motion.h"

#include <QColor>

// How a dialog layer opens: where the view sits, how long its opening and
// closing take (before the motion scale) and the colour of its shade.
struct DialogOptions {
    Qt::Alignment alignment = Qt::AlignCenter;
    int animationMs = Motion::dialogOpen.milliseconds;
    QColor maskColor; // invalid: the theme's dialog shade (black at 35 %)
};
