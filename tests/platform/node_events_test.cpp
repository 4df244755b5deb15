#include "platform/node_events.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <vector>

#include "platform/shutdown_signals.hpp"

namespace sky::platform {
namespace {

using namespace std::chrono_literals;

std::int64_t fakeNow = 0;
int clockReads = 0;
std::int64_t fakeClock() {
    ++clockReads;
    return fakeNow;
}

TEST(NodeEvents, DevicesAskTheKernelEveryIntervalAndAfterEveryWait) {
    NodeEvents events(fakeClock);
    KernelCheck check;
    EXPECT_TRUE(events.due(check));
    // Asked before every byte: the clock is read only now and then.
    const int readsBefore = clockReads;
    constexpr int calls = 1000;
    for (int i = 0; i < calls; ++i) {
        ASSERT_FALSE(events.due(check));
    }
    EXPECT_LE(clockReads - readsBefore, calls / static_cast<int>(NodeEvents::callsPerClockRead) + 1);
    // The interval passed is seen within those calls.
    fakeNow += NodeEvents::checkInterval;
    int late = 0;
    while (late < calls && !events.due(check)) {
        ++late;
    }
    EXPECT_LT(late, static_cast<int>(NodeEvents::callsPerClockRead));
    EXPECT_FALSE(events.due(check));
    events.sleep(0ms);
    EXPECT_TRUE(events.due(check));  // whatever woke the sleep is seen at once
    EXPECT_FALSE(events.due(check));
    // A device that has just looked, as after a wake, waits the interval
    // again, and noting that reads no clock.
    const int readsBeforeLook = clockReads;
    events.looked(check);
    EXPECT_EQ(clockReads, readsBeforeLook);
    fakeNow += NodeEvents::checkInterval;
    for (int i = 0; i < 2 * static_cast<int>(NodeEvents::callsPerClockRead); ++i) {
        ASSERT_FALSE(events.due(check));
    }
    // So is what came while a caller slow to read held the door in a flush;
    // a flush that did not wait is no reason to look.
    const std::int64_t flushStart = fakeNow;
    events.waited(flushStart);
    EXPECT_FALSE(events.due(check));
    fakeNow += NodeEvents::checkInterval;
    events.waited(flushStart);
    EXPECT_TRUE(events.due(check));
}

// A device over a pipe that notes what each sleep told it.
class PipeSource : public EventSource {
public:
    PipeSource() { EXPECT_EQ(pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK), 0); }
    ~PipeSource() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    PipeSource(const PipeSource&) = delete;
    PipeSource& operator=(const PipeSource&) = delete;
    int waitFd() const override { return fds_[0]; }
    void woken(short revents) override { told.push_back(revents); }
    void put() { EXPECT_EQ(::write(fds_[1], "k", 1), 1); }
    std::vector<short> told;

private:
    std::array<int, 2> fds_{-1, -1};
};

TEST(NodeEvents, ASleepTellsEveryDeviceItWatchedEvenOfNothing) {
    NodeEvents events;
    PipeSource source;
    events.add(source);
    EXPECT_EQ(events.sleep(0ms), Wake::Timeout);
    source.put();
    EXPECT_EQ(events.sleep(0ms), Wake::Device);
    // Nothing there is an answer too: the device need not ask again.
    EXPECT_EQ(source.told, (std::vector<short>{0, POLLIN}));
    events.remove(source);
}

TEST(NodeEvents, ShutdownSignalsRaiseTheFlagAndWakeOneSleep) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        NodeEvents events;
        const ShutdownSignals signals(events);
        EXPECT_FALSE(events.closing());
        raise(signal);
        EXPECT_TRUE(events.closing()) << signal;
        EXPECT_EQ(events.sleep(60s), Wake::Shutdown) << signal;
        // Seen once: later sleeps are not cut short, so nothing spins.
        EXPECT_EQ(events.sleep(0ms), Wake::Timeout) << signal;
    }
}

sighandler_t disposition(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

TEST(NodeEvents, HandlersOutliveTheNodeAndKeepAnEndingAskedForMeanwhile) {
    {
        NodeEvents events;
        const ShutdownSignals signals(events);
        EXPECT_EQ(disposition(SIGPIPE), SIG_IGN);
        raise(SIGPIPE);
    }
    // With no node the signals are still caught: the process lives on.
    EXPECT_NE(disposition(SIGTERM), SIG_DFL);
    raise(SIGTERM);
    raise(SIGWINCH);
    NodeEvents later;
    const ShutdownSignals signals(later);
    EXPECT_TRUE(later.closing());
}

TEST(NodeEvents, ResizeWakesASleepOnceWithoutEndingTheNode) {
    NodeEvents events;
    const ShutdownSignals signals(events);
    raise(SIGWINCH);
    EXPECT_EQ(events.sleep(60s), Wake::Device);
    EXPECT_EQ(events.resizes(), 1u);
    EXPECT_FALSE(events.closing());
    EXPECT_EQ(events.sleep(0ms), Wake::Timeout);
    EXPECT_EQ(events.resizes(), 1u);
}

}  // namespace
}  // namespace sky::platform
