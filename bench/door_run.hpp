// One run of a door program for the benchmarks: the tests' child door with a
// mark that each typed key moves, so a figure can time the answer to it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "end_to_end/door_process.hpp"

namespace sky::bench {

// Nanoseconds of the monotonic clock.
std::int64_t nowNanos();

// Pipes or a pseudo-terminal, and the environment added.
using RunAs = testing::StartAs;

class DoorRun {
public:
    DoorRun(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& directory, const RunAs& how = {})
        : door_(program, arguments, directory, how) {}

    pid_t pid() const { return door_.pid(); }
    // When the child was forked.
    std::int64_t startedAt() const;

    // Reads until `text` shows after the mark; false when the program ended
    // or `patience` ran out. Moves the mark past the text.
    bool waitFor(const std::string& text, std::chrono::seconds patience = std::chrono::seconds(20));
    // Reads until a byte past the mark has come and gives the moment it came,
    // or -1.
    std::int64_t firstByte(std::chrono::seconds patience = std::chrono::seconds(20));
    // Also moves the mark to the end of what came so far.
    void type(const std::string& keys);
    // The exit status, or -1 if it did not end within `patience`.
    int wait(std::chrono::seconds patience = std::chrono::seconds(20)) { return door_.wait(patience); }

    // Every byte the caller was sent so far.
    std::size_t received() const { return door_.output().size(); }

private:
    testing::DoorProcess door_;
    std::size_t mark_ = 0;
};

}  // namespace sky::bench
