/*
 * Provides the real clock as one shared object without state, created on first use.
 */
#include "core/clock.h"

namespace {

class SystemClock final : public Clock {
  public:
    DateTime now() const override { return DateTime::currentLocal(); }
};

} // namespace

const Clock& Clock::system()
{
    static const SystemClock clock;
    return clock;
}
