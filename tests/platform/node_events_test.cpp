#include "platform/node_events.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "platform/linux_node.hpp"
#include "platform/shutdown_signals.hpp"

namespace sky::platform {
namespace {

using namespace std::chrono_literals;

std::int64_t fakeNow = 0;
std::int64_t fakeClock() {
    return fakeNow;
}

TEST(NodeEvents, DevicesAskTheKernelEveryIntervalAndAfterEverySleep) {
    NodeEvents events(fakeClock);
    KernelCheck check;
    EXPECT_TRUE(events.due(check));
    EXPECT_FALSE(events.due(check));
    fakeNow += NodeEvents::checkInterval - 1;
    EXPECT_FALSE(events.due(check));
    fakeNow += 1;
    EXPECT_TRUE(events.due(check));
    EXPECT_FALSE(events.due(check));
    events.sleep(0ms);
    EXPECT_TRUE(events.due(check));  // whatever woke the sleep is seen at once
    EXPECT_FALSE(events.due(check));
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

TEST(LinuxNode, CommandTailJoinsTheArgumentsWithSingleBlanks) {
    const struct {
        std::vector<const char*> argv;
        const char* tail;
    } cases[] = {
        {{"skyhol"}, ""},
        {{"skyhol", "3"}, "3"},
        {{"skyhol", "3", "/debug"}, "3 /debug"},
        {{"skyhol", "two words", "x"}, "two words x"},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv;
        for (const char* arg : c.argv) {
            argv.push_back(const_cast<char*>(arg));
        }
        argv.push_back(nullptr);
        EXPECT_EQ(LinuxNode::commandTail(static_cast<int>(c.argv.size()), argv.data()), c.tail);
    }
}

}  // namespace
}  // namespace sky::platform
