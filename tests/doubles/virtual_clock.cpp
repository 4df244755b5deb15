/*
 * Keeps virtual time as a fixed start plus a count of elapsed milliseconds, and works out the date
 * and time of day from the two when asked. A sleep takes no real time: it moves the count to the
 * deadline or to the earliest event a watched source announces, whichever is sooner.
 */
#include "doubles/virtual_clock.hpp"

#include <algorithm>
#include <stdexcept>

#include "terminal/calendar.hpp"

namespace sky::testing {

VirtualClock::VirtualClock(terminal::WallTime start) : start_(start) {
    // Fills in the day number that at() leaves unset; now() counts its days from it.
    start_.dayNumber = terminal::dayNumber(start_.year, start_.month, start_.day);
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
    // Past midnight the day moves on: 23:59:59 plus 2000 ms gives 86401000, one whole day and 1000
    // ms over, so 00:00:01.
    t.dayNumber = start_.dayNumber + total / dayMs;
    const terminal::CivilDate date = terminal::civilDate(t.dayNumber);
    t.year = date.year;
    t.month = date.month;
    t.day = date.day;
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
    // A wait of zero or less counts as 1 ms.
    std::int64_t until = elapsed_ + std::max<std::int64_t>(longest.count(), 1);
    for (const ScheduledEvents* source : sources_) {
        if (const auto next = source->nextEventAfter(elapsed_)) {
            until = std::min(until, *next);
        }
    }
    // Moves at least 1 ms even if a source names a time already reached, so a sleeping loop gets
    // on.
    elapsed_ = std::max(until, elapsed_ + 1);
}

}  // namespace sky::testing
