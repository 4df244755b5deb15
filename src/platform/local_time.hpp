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

}  // namespace sky::platform
