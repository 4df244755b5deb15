/*
 * Times a child door on the steady clock, in nanoseconds that can be subtracted from one another;
 * type sets the mark, and waitFor and firstByte look past it.
 */
#include "door_run.hpp"

namespace sky::bench {

namespace {

std::int64_t nanos(std::chrono::steady_clock::time_point moment) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
}

}  // namespace

std::int64_t nowNanos() {
    return nanos(std::chrono::steady_clock::now());
}

std::int64_t DoorRun::startedAt() const {
    return nanos(door_.startedAt());
}

bool DoorRun::waitFor(const std::string& text, std::chrono::seconds patience) {
    std::size_t from = mark_;
    if (door_.waitForAny({text}, from, patience) != 0) {
        return false;
    }
    // Only a found text moves the mark; a failed wait leaves it in place.
    mark_ = from;
    return true;
}

std::int64_t DoorRun::firstByte(std::chrono::seconds patience) {
    const auto came = door_.whenLongerThan(mark_, patience);
    return came ? nanos(*came) : -1;
}

void DoorRun::type(const std::string& keys) {
    // Marked before the keys go out, so that even an immediate answer lies past it.
    mark_ = door_.output().size();
    door_.type(keys);
}

}  // namespace sky::bench
