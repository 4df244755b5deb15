#include "doubles/virtual_clock.hpp"

#include <algorithm>
#include <stdexcept>

namespace sky::testing {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, terminal::WallTime& t) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
}

}  // namespace

VirtualClock::VirtualClock(terminal::WallTime start) : start_(start) {
    start_.dayNumber = daysFromCivil(start_.year, start_.month, start_.day);
}

terminal::WallTime VirtualClock::startOfTests() {
    return at(10, 0, 0);
}

terminal::WallTime VirtualClock::at(int hour, int minute, int second, int millisecond) {
    terminal::WallTime t;
    t.year = 1996;
    t.month = 1;
    t.day = 19;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.millisecond = millisecond;
    return t;
}

terminal::WallTime VirtualClock::now() {
    const std::int64_t startMs =
        ((start_.hour * 60LL + start_.minute) * 60 + start_.second) * 1000 + start_.millisecond;
    const std::int64_t total = startMs + elapsed_;
    const std::int64_t dayMs = 86400000;
    terminal::WallTime t;
    t.dayNumber = start_.dayNumber + total / dayMs;
    civilFromDays(t.dayNumber, t);
    std::int64_t rest = total % dayMs;
    t.hour = static_cast<int>(rest / 3600000);
    rest %= 3600000;
    t.minute = static_cast<int>(rest / 60000);
    rest %= 60000;
    t.second = static_cast<int>(rest / 1000);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

void VirtualClock::sleepFor(std::chrono::milliseconds longest) {
    // A door stuck in a loop would otherwise hang the test run.
    if (++sleeps_ > 5'000'000) {
        throw std::runtime_error("virtual clock: the door never stops sleeping");
    }
    std::int64_t until = elapsed_ + std::max<std::int64_t>(longest.count(), 1);
    for (const ScheduledEvents* source : sources_) {
        if (const auto next = source->nextEventAfter(elapsed_)) {
            until = std::min(until, *next);
        }
    }
    elapsed_ = std::max(until, elapsed_ + 1);
}

}  // namespace sky::testing
