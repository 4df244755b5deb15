// The visit's clock: seconds since midnight that carry on past midnight, and
// the date and time texts of the logs.
#pragma once

#include "base/texts.hpp"

namespace sky::terminal {

struct Terminal;

// Whole seconds since midnight of the day the visit started on.
double clockSeconds(Terminal& t);
// The same clock in milliseconds, for waits of whole seconds.
double clockMillis(Terminal& t);
// The whole minutes left before sessionEnd at clock value `now`, as the
// status line shows them (" 29").
Text minutesLeftText(const Terminal& t, double now);
// MM-DD-YYYY, today's date as the door writes it.
Text dateText(Terminal& t);
Text dateText(int year, int month, int day);
// HH:MM:SS
Text timeText(Terminal& t);

}  // namespace sky::terminal
