// Calendar arithmetic for the clock: a date as a count of days and back, so
// a time of day can carry on past midnight, month ends and leap years.
#pragma once

#include <cstdint>

namespace sky::terminal {

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
std::int64_t dayNumber(int year, int month, int day);
CivilDate civilDate(std::int64_t dayNumber);

}  // namespace sky::terminal
