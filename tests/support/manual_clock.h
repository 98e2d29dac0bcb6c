#pragma once

#include "core/clock.h"

namespace testsupport {

// A clock that stands still until the test moves it.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(
        DateTime start = DateTime::fromMicrosecondsSinceEpoch(1'714'557'600'000'000))
        : _now(start.toLocal())
    {
    }
    DateTime now() const override { return _now; }
    void set(DateTime value) { _now = value.toLocal(); }
    void advanceMs(qint64 ms)
    {
        _now = DateTime::fromMicrosecondsSinceEpoch(_now.microsecondsSinceEpoch() + ms * 1000);
    }

  private:
    DateTime _now;
};

} // namespace testsupport
