// A visit's wait for a lock another node holds. Between two tries it serves
// what ends a visit at any other moment: the sysop's keys, the node being
// shut down, the caller gone (told by the line, or before the line is open
// by the opener). During an ending a shutdown gives the wait up, and so does
// a hang-up in the ending it caused, so no lock holds a node past its end. A
// wait of some seconds is told once on the sysop's screen and to the system
// log.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/lock_waiter.hpp"

namespace sky {
struct Session;
}

namespace sky::session {

// Longer waits are told to the sysop.
inline constexpr double lockWaitToldAfterMs = 5000.0;
// How long an ending waits for a lock once the node is being shut down.
inline constexpr double lockWaitGraceMs = 500.0;

// Ends the visit as a loss of carrier when the caller is gone, told by the
// line or, before it is open, by the opener: for start-up's waits, which
// the carrier watch does not yet serve.
void endIfCallerGone(Session& s);

class VisitLockWaiter final : public LockWaiter {
public:
    explicit VisitLockWaiter(Session& s) : s_(s) {}
    void pause(std::string_view file, std::uint64_t refused) override;

private:
    Session& s_;
    double since_ = 0.0;
    bool told_ = false;
};

}  // namespace sky::session
