// The visit's clock: seconds since midnight that carry on past midnight, and
// the date and time texts of the logs.
#pragma once

#include "frame/session_state.hpp"

namespace sky {
struct Session;
}

namespace sky::terminal {

// Whole seconds since midnight of the day the visit started on.
double clockSeconds(Session& s);
// The same clock in milliseconds, for waits of whole seconds.
double clockMillis(Session& s);
// The whole minutes left before sessionEnd at clock value `now`, as the
// status line shows them (" 29").
Text minutesLeftText(const Session& s, double now);
// MM-DD-YYYY
Text dateText(Session& s);
// HH:MM:SS
Text timeText(Session& s);

}  // namespace sky::terminal
