// How the door waits for a lock another node (or the sysop's tool) holds:
// it tries without blocking, and between two tries hands over to the lock
// waiter, which may serve what ends a visit (and throw that ending) before
// it sleeps a moment. A blocked fcntl would hear of neither a signal nor a
// hang-up until the lock came free, and a hung file system never frees it.
#pragma once

#include <cstdint>
#include <string_view>

namespace sky {

class LockWaiter {
public:
    virtual ~LockWaiter() = default;
    // The lock on `file` was refused for the `refused`-th time in a row
    // (1 on the first refusal of a new wait). Returns when it is worth
    // trying again, never at once; may throw an ending instead.
    virtual void pause(std::string_view file, std::uint64_t refused) = 0;
};

// Makes `waiter` the one every lock waits through while the scope lasts;
// the one before it comes back after.
class LockWaiterScope {
public:
    explicit LockWaiterScope(LockWaiter& waiter);
    ~LockWaiterScope();
    LockWaiterScope(const LockWaiterScope&) = delete;
    LockWaiterScope& operator=(const LockWaiterScope&) = delete;

private:
    LockWaiter* previous_;
};

// What a lock does between two tries: the installed waiter, or without one
// (tools, tests) a plain sleep.
void pauseForLock(std::string_view file, std::uint64_t refused);

// How long a plain pause sleeps; a node's waiter sleeps as long, waking
// sooner for what ends the visit.
inline constexpr int lockRetryMilliseconds = 50;

}  // namespace sky
