#include "terminal/time.hpp"

#include <cmath>
#include <cstdio>

#include "base/numbers.hpp"
#include "frame/session.hpp"

namespace sky::terminal {

namespace {

double secondsOfVisit(Session& s, const WallTime& t) {
    if (!s.firstDay) {
        s.firstDay = t.dayNumber;
    }
    const auto days = static_cast<double>(t.dayNumber - *s.firstDay);
    return days * 86400.0 + t.hour * 3600.0 + t.minute * 60.0 + t.second;
}

Text twoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

}  // namespace

double clockSeconds(Session& s) {
    return secondsOfVisit(s, s.dev.clock.now());
}

double clockMillis(Session& s) {
    const WallTime t = s.dev.clock.now();
    return secondsOfVisit(s, t) * 1000.0 + t.millisecond;
}

Text minutesLeftText(const Session& s, double now) {
    return numberText(static_cast<std::int64_t>(std::floor((s.sessionEnd - now) / 60.0)));
}

Text dateText(Session& s) {
    const WallTime t = s.dev.clock.now();
    char year[16];
    std::snprintf(year, sizeof year, "%04d", t.year);
    return twoDigits(t.month) + "-" + twoDigits(t.day) + "-" + year;
}

Text timeText(Session& s) {
    const WallTime t = s.dev.clock.now();
    return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

}  // namespace sky::terminal
