// The real door program as a child process, its standard input and output
// being the caller's connection: write keys, wait for bytes, end it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace sky::testing {

// Waits up to `timeoutMs` for bytes on `fd` and appends what one read gives
// to `output`; false once the other end is gone.
bool readSome(int fd, std::string& output, int timeoutMs);

// The first of `texts` to appear in `output` at or after `from`, reading
// `fd` until one comes: its index, with `from` moved past it; -1 when the
// other end closed or `patience` ran out first.
int waitForAny(int fd, std::string& output, const std::vector<std::string>& texts, std::size_t& from,
               std::chrono::seconds patience);

// How the door is started.
struct StartAs {
    // The caller's connection: pipes, or a pseudo-terminal of 24 x 80 that
    // is also the door's controlling terminal, as many BBSes hand it over.
    bool pseudoTerminal = false;
    // NAME=value entries added to the environment.
    std::vector<std::string> environment;
    // A SIGTERM already waiting (blocked) when the program starts.
    bool terminationPending = false;
};

class DoorProcess {
public:
    DoorProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& directory, const StartAs& how = {});
    ~DoorProcess();
    DoorProcess(const DoorProcess&) = delete;
    DoorProcess& operator=(const DoorProcess&) = delete;

    // Reads the door's output until it holds `text`; false when the door
    // ended or `patience` ran out first.
    bool waitFor(const std::string& text, std::chrono::seconds patience = std::chrono::seconds(20));
    // The same for `text` beginning at or after byte `from` of the output,
    // for a prompt shown again.
    bool waitForAfter(std::size_t from, const std::string& text,
                      std::chrono::seconds patience = std::chrono::seconds(20));
    // The first of `texts` to appear in the output at or after `from`: its
    // index, with `from` moved past it; -1 when the door ended or `patience`
    // ran out first. Lets a script meet a prompt the door shows again.
    int waitForAny(const std::vector<std::string>& texts, std::size_t& from,
                   std::chrono::seconds patience = std::chrono::seconds(20));
    void type(const std::string& keys);
    // The caller hangs up: his side of the connection is closed; with
    // `stopReading` he no longer takes what the door sends either.
    void hangUp(bool stopReading = false);
    void signal(int number);
    // The exit status, or -1 if it did not end within `patience`.
    int wait(std::chrono::seconds patience = std::chrono::seconds(20));

    const std::string& output() const { return output_; }
    pid_t pid() const { return pid_; }
    // When the door was started (the fork), on the steady clock.
    std::chrono::steady_clock::time_point startedAt() const { return startedAt_; }
    // Reads until the output is longer than `received` bytes and gives the
    // moment the bytes that made it so could be read; nothing when the door
    // ended or `patience` ran out first. For the benchmarks' timings.
    std::optional<std::chrono::steady_clock::time_point> whenLongerThan(
        std::size_t received, std::chrono::seconds patience = std::chrono::seconds(20));

private:
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    std::chrono::steady_clock::time_point startedAt_;
    int toDoor_ = -1;
    int fromDoor_ = -1;
    std::string output_;
};

}  // namespace sky::testing
