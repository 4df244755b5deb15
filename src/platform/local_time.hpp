// The local wall clock as the door reads it: the calendar date and time of
// day, and a day count so a time of day can carry on past midnight.
#pragma once

#include <cstdint>
#include <ctime>

#include "terminal/calendar.hpp"
#include "terminal/devices.hpp"

namespace sky::platform {

using terminal::dayNumber;

// The local time (as the TZ rules say) of a real-time clock reading.
terminal::WallTime wallTimeAt(std::time_t seconds, long nanoseconds);

// wallTimeAt for readings one after another, asking the zone rules only when
// the local minute changes: offsets and their changes fall on whole minutes,
// so within one minute local time runs with the clock. The door reads the
// clock at every step; the rules' tables need not be in memory for each.
class LocalTimes {
public:
    terminal::WallTime at(std::time_t seconds, long nanoseconds);

private:
    bool known_ = false;
    std::time_t seconds_ = 0;  // of last_
    terminal::WallTime last_;
};

}  // namespace sky::platform
