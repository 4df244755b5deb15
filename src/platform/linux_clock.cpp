/*
 * Reads the real-time clock and has LocalTimes turn it into local time.
 */
#include "platform/linux_clock.hpp"

#include <ctime>

namespace sky::platform {

terminal::WallTime LinuxClock::now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return times_.at(ts.tv_sec, ts.tv_nsec);
}

}  // namespace sky::platform
