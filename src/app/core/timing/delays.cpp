/*
 * Multiplies fixed waits by a factor from the environment and suspends coroutines for the result.
 */
#include "app/core/timing/delays.h"

#include <QCoro/QCoroTimer>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cmath>

double Delays::scale()
{
    static const double value = [] {
        bool ok = false;
        const double v = qEnvironmentVariable("PENMOOR_DELAY_SCALE").toDouble(&ok);
        // A missing, unparsable or negative value counts as 1; 0 is accepted.
        return ok && v >= 0 ? v : 1.0;
    }();
    return value;
}

int Delays::scaled(int milliseconds)
{
    return int(std::lround(milliseconds * scale()));
}

QCoro::Task<void> Delays::wait(int milliseconds)
{
    const std::chrono::milliseconds duration(scaled(milliseconds));
    co_await QCoro::sleepFor(duration);
}
