/*
 * Scales animation durations by a factor read from the environment once, at the first call.
 */
#include "app/core/timing/motion.h"

#include <QString>
#include <QtGlobal>

#include <cmath>

double Motion::scale()
{
    static const double value = [] {
        bool ok = false;
        const double v = qEnvironmentVariable("PENMOOR_MOTION_SCALE").toDouble(&ok);
        return ok && v >= 0 ? v : 1.0;
    }();
    return value;
}

int Motion::duration(int milliseconds)
{
    // Rounds to nearest: 250 at 0.25 gives 63.
    return int(std::lround(milliseconds * scale()));
}
