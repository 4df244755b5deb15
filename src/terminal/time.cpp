/*
 * Turns the wall clock into seconds that run on past midnight and formats dates, times and the
 * minutes left; both clock readings go through secondsOfVisit, whose first call fixes the day
 * counted from.
 */
#include "terminal/time.hpp"

#include <cmath>
#include <cstdio>

#include "base/numbers.hpp"
#include "terminal/terminal.hpp"

namespace sky::terminal {

namespace {

double secondsOfVisit(Terminal& t, const WallTime& now) {
    // A visit first read at 23:59:50 gets 86390, and ten seconds later 86400 instead of 0.
    if (!t.firstDay) {
        t.firstDay = now.dayNumber;
    }
    const auto days = static_cast<double>(now.dayNumber - *t.firstDay);
    return days * 86400.0 + now.hour * 3600.0 + now.minute * 60.0 + now.second;
}

Text twoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

}  // namespace

double clockSeconds(Terminal& t) {
    return secondsOfVisit(t, t.dev.clock.now());
}

double clockMillis(Terminal& t) {
    // One reading serves both parts, so seconds and milliseconds belong to the same moment.
    const WallTime now = t.dev.clock.now();
    return secondsOfVisit(t, now) * 1000.0 + now.millisecond;
}

Text minutesLeftText(const Terminal& t, double now) {
    // floor also rounds down below zero: one second over gives -1.
    return numberText(static_cast<std::int64_t>(std::floor((t.sessionEnd - now) / 60.0)));
}

Text dateText(Terminal& t) {
    const WallTime now = t.dev.clock.now();
    return dateText(now.year, now.month, now.day);
}

Text dateText(int year, int month, int day) {
    char yearText[16];
    std::snprintf(yearText, sizeof yearText, "%04d", year);
    return twoDigits(month) + "-" + twoDigits(day) + "-" + yearText;
}

Text timeText(Terminal& t) {
    const WallTime now = t.dev.clock.now();
    return twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
}

}  // namespace sky::terminal
