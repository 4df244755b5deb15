#include "platform/linux_clock.hpp"

#include <ctime>

#include "platform/local_time.hpp"

namespace sky::platform {

terminal::WallTime LinuxClock::now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return wallTimeAt(ts.tv_sec, ts.tv_nsec);
}

}  // namespace sky::platform
