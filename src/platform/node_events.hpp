// The one place the door blocks: a sleep on the caller's line, the local
// keyboard and the shutdown signals. Between sleeps, devices polled per byte
// ask the kernel only every few milliseconds, and read the clock only every
// so many calls; a sleep asks the kernel for every device it watches.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace sky::platform {

// A device with a descriptor worth waking for.
class EventSource {
public:
    virtual ~EventSource() = default;
    // The descriptor a sleep watches for input or hang-up; -1 for none (a
    // line already hung up must not wake every sleep).
    virtual int waitFd() const = 0;
    // A sleep watched waitFd() and saw `revents` there, 0 for nothing: take
    // in what is there. The device has just asked the kernel.
    virtual void woken(short revents) = 0;
};

// A device's note of when it last asked the kernel.
struct KernelCheck {
    std::optional<std::int64_t> at;
    std::uint64_t waits = ~std::uint64_t{0};
    std::uint32_t calls = 0;  // since the clock was last read
};

// Why a sleep ended.
enum class Wake : std::uint8_t { Timeout, Device, Shutdown };

using MonotonicNanos = std::int64_t (*)();
std::int64_t monotonicNanos();

class NodeEvents {
public:
    static constexpr std::int64_t checkInterval = 10'000'000;  // nanoseconds
    // Between waits the door runs flat out, a byte at a time: the clock is
    // worth reading for a check only this often.
    static constexpr std::uint32_t callsPerClockRead = 32;

    explicit NodeEvents(MonotonicNanos clock = monotonicNanos);
    ~NodeEvents();
    NodeEvents(const NodeEvents&) = delete;
    NodeEvents& operator=(const NodeEvents&) = delete;

    std::int64_t now() const { return clock_(); }
    // True (and noted) when the device should look at the kernel again: at
    // once after a wait, else once the interval has passed (seen within
    // callsPerClockRead calls).
    bool due(KernelCheck& check) {
        if (check.waits == waits_ && ++check.calls < callsPerClockRead) {
            return false;
        }
        return dueByClock(check);
    }
    // The device has just looked.
    void looked(KernelCheck& check);
    // A wait outside sleep() that began at `since` (now()) is over: when it
    // lasted the interval, every device looks again at its next check.
    void waited(std::int64_t since);

    // Goes up by one with every sleep.
    std::uint64_t sleeps() const { return sleeps_; }

    void add(EventSource& source);
    void remove(EventSource& source);

    // Blocks until a source's descriptor is ready, a shutdown is requested
    // or `longest` has passed.
    Wake sleep(std::chrono::milliseconds longest);

    // Async-signal-safe: marks the node as shutting down and wakes a sleep
    // or a blocked flush.
    void requestShutdown() noexcept;
    bool closing() const { return closing_.load(); }
    // Readable once a shutdown was requested, until a sleep has seen it.
    int shutdownFd() const { return wakeRead_; }

    // Async-signal-safe: the sysop's terminal changed size; wakes a sleep.
    void requestResize() noexcept;
    // Goes up by one for each resize a sleep has seen.
    std::uint64_t resizes() const { return resizes_; }

private:
    bool dueByClock(KernelCheck& check);
    static void drain(int fd);
    static void poke(int fd) noexcept;

    MonotonicNanos clock_;
    std::uint64_t sleeps_ = 0;
    std::uint64_t waits_ = 0;  // sleeps and long waits elsewhere
    std::vector<EventSource*> sources_;
    std::vector<pollfd> pollFds_;
    std::vector<EventSource*> watched_;
    std::atomic<bool> closing_{false};
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    // Apart from the shutdown pipe: a flush blocked on a stalled caller must
    // not spin on a resize it has no use for.
    int resizeRead_ = -1;
    int resizeWrite_ = -1;
    std::uint64_t resizes_ = 0;
};

}  // namespace sky::platform
