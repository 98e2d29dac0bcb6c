#pragma once

#include "core/date_time.h"

// Where "now" comes from. Code that stamps or compares times takes a Clock, so
// that tests can fix the time.
class Clock {
  public:
    virtual ~Clock() = default;
    // The current time, in local time.
    virtual DateTime now() const = 0;

    static const Clock& system();
};
