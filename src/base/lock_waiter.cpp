#include "base/lock_waiter.hpp"

#include <chrono>
#include <thread>

namespace sky {

namespace {

LockWaiter*& installed() {
    static LockWaiter* waiter = nullptr;
    return waiter;
}

}  // namespace

LockWaiterScope::LockWaiterScope(LockWaiter& waiter) : previous_(installed()) {
    installed() = &waiter;
}

LockWaiterScope::~LockWaiterScope() {
    installed() = previous_;
}

void pauseForLock(std::string_view file, std::uint64_t refused) {
    if (LockWaiter* waiter = installed()) {
        waiter->pause(file, refused);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(lockRetryMilliseconds));
    }
}

}  // namespace sky
