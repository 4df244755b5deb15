// The node's clock: the local wall time, and the door's one blocking wait,
// which ends early when the caller, the sysop or the BBS has something.
#pragma once

#include <memory>

#include "platform/local_time.hpp"
#include "platform/node_events.hpp"
#include "terminal/devices.hpp"

namespace sky::platform {

class LinuxClock final : public terminal::Clock {
public:
    explicit LinuxClock(std::shared_ptr<NodeEvents> events) : events_(std::move(events)) {}

    terminal::WallTime now() override;
    void sleepFor(std::chrono::milliseconds longest) override { events_->sleep(longest); }

private:
    std::shared_ptr<NodeEvents> events_;
    LocalTimes times_;
};

}  // namespace sky::platform
