#include "platform/local_time.hpp"

namespace sky::platform {

terminal::WallTime wallTimeAt(std::time_t seconds, long nanoseconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    terminal::WallTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second shows as the last one of its minute.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    t.millisecond = static_cast<int>(nanoseconds / 1'000'000);
    t.dayNumber = dayNumber(t.year, t.month, t.day);
    return t;
}

terminal::WallTime LocalTimes::at(std::time_t seconds, long nanoseconds) {
    // Seconds since the last conversion; an earlier reading (the clock set
    // back) or the end of the minute asks the rules again.
    const bool sameMinute = known_ && seconds >= seconds_ && seconds - seconds_ <= 59 - last_.second;
    if (!sameMinute) {
        last_ = wallTimeAt(seconds, nanoseconds);
        seconds_ = seconds;
        known_ = true;
        return last_;
    }
    terminal::WallTime t = last_;
    t.second += static_cast<int>(seconds - seconds_);
    t.millisecond = static_cast<int>(nanoseconds / 1'000'000);
    return t;
}

}  // namespace sky::platform
