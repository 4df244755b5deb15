// A clock that only moves when the door sleeps: each sleep jumps to the
// deadline or to the next scripted event, whichever comes first, so a
// 180-minute limit runs in milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "terminal/devices.hpp"

namespace sky::testing {

// Something that will happen at a known virtual time.
class ScheduledEvents {
public:
    virtual ~ScheduledEvents() = default;
    // The time, in milliseconds since the clock started, of the first event
    // still to come after `now`.
    virtual std::optional<std::int64_t> nextEventAfter(std::int64_t now) const = 0;
};

class VirtualClock : public terminal::Clock {
public:
    // Starts at 10:00:00 on 01-19-1996 unless told otherwise.
    explicit VirtualClock(terminal::WallTime start = startOfTests());

    static terminal::WallTime startOfTests();
    static terminal::WallTime at(int hour, int minute, int second, int millisecond = 0);

    terminal::WallTime now() override;
    void sleepFor(std::chrono::milliseconds longest) override;

    void watch(const ScheduledEvents& events) { sources_.push_back(&events); }
    void advance(std::int64_t milliseconds) { elapsed_ += milliseconds; }
    std::int64_t elapsed() const { return elapsed_; }
    std::int64_t sleeps() const { return sleeps_; }

private:
    terminal::WallTime start_;
    std::int64_t elapsed_ = 0;
    std::int64_t sleeps_ = 0;
    std::vector<const ScheduledEvents*> sources_;
};

}  // namespace sky::testing
