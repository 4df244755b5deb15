// The one place the door blocks: a sleep on the caller's line, the local
// keyboard and the shutdown signals. Between sleeps, devices polled per byte
// ask the kernel only every few milliseconds, and at once after a sleep.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace sky::platform {

// A device with a descriptor worth waking for.
class EventSource {
public:
    virtual ~EventSource() = default;
    // The descriptor a sleep watches for input or hang-up; -1 for none (a
    // line already hung up must not wake every sleep).
    virtual int waitFd() const = 0;
    // A sleep saw `revents` on waitFd(): take in what is there.
    virtual void woken(short revents) = 0;
};

// A device's note of when it last asked the kernel.
struct KernelCheck {
    std::int64_t at = 0;
    std::uint64_t sleeps = ~std::uint64_t{0};
};

// Why a sleep ended.
enum class Wake : std::uint8_t { Timeout, Device, Shutdown };

using MonotonicNanos = std::int64_t (*)();
std::int64_t monotonicNanos();

class NodeEvents {
public:
    static constexpr std::int64_t checkInterval = 10'000'000;  // nanoseconds

    explicit NodeEvents(MonotonicNanos clock = monotonicNanos);
    ~NodeEvents();
    NodeEvents(const NodeEvents&) = delete;
    NodeEvents& operator=(const NodeEvents&) = delete;

    std::int64_t now() const { return clock_(); }
    // True (and noted) when the device should look at the kernel again.
    bool due(KernelCheck& check);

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
    static void drain(int fd);
    static void poke(int fd) noexcept;

    MonotonicNanos clock_;
    std::uint64_t sleeps_ = 0;
    std::vector<EventSource*> sources_;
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
