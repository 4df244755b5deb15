// One run of a door program for the benchmarks: the caller's end of its line
// (pipes or a pseudo-terminal), bytes with the moment they came, and the
// process id the figures are read by.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace sky::bench {

// Nanoseconds of the monotonic clock.
std::int64_t nowNanos();

struct RunAs {
    bool pseudoTerminal = false;           // else pipes
    std::vector<std::string> environment;  // NAME=value, added
};

class DoorRun {
public:
    DoorRun(const std::string& program, const std::vector<std::string>& arguments,
            const std::string& directory, const RunAs& how = {});
    ~DoorRun();
    DoorRun(const DoorRun&) = delete;
    DoorRun& operator=(const DoorRun&) = delete;

    pid_t pid() const { return pid_; }
    // When the child was forked.
    std::int64_t startedAt() const { return startedAt_; }

    // Reads until `text` shows after the mark; false when the program ended
    // or `patience` ran out. Moves the mark past the text.
    bool waitFor(const std::string& text, std::chrono::seconds patience = std::chrono::seconds(20));
    // Reads until a byte past the mark has come and gives the moment it came,
    // or -1.
    std::int64_t firstByte(std::chrono::seconds patience = std::chrono::seconds(20));
    // Also moves the mark to the end of what came so far.
    void type(const std::string& keys);
    // The exit status, or -1 if it did not end within `patience`.
    int wait(std::chrono::seconds patience = std::chrono::seconds(20));

    // Every byte the caller was sent so far.
    std::size_t received() const { return output_.size(); }

private:
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    int fd_ = -1;
    int toDoor_ = -1;
    std::int64_t startedAt_ = 0;
    std::string output_;
    std::size_t mark_ = 0;
};

}  // namespace sky::bench
