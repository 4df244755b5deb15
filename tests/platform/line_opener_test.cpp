/*
 * Checks which kind of line a port number and the fossil flag lead to, and what is reported when a
 * port cannot be opened. An opener returns either a line or a failure with a device name and an
 * errno value.
 */
#include "platform/line_opener.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/node_events.hpp"
#include "platform/serial_line.hpp"

namespace sky::platform {
namespace {

terminal::LineSettings settings(int port, bool fossil) {
    terminal::LineSettings s;
    s.port = static_cast<std::int16_t>(port);
    s.handshake = 3;
    s.fossil = fossil;
    return s;
}

TEST(LineOpener, PortAndFossilFlagPickTheLine) {
    // Port 0 is local whatever the flag says; otherwise the flag picks Stdio over Serial. The path
    // depends on the port alone, with port 2 giving ttyS1, and is empty outside 1 to 4.
    const struct {
        int port;
        bool fossil;
        LineKind kind;
        const char* device;
    } cases[] = {
        {0, false, LineKind::Local, ""},
        {0, true, LineKind::Local, ""},
        {1, false, LineKind::Serial, "/dev/ttyS0"},
        {2, true, LineKind::Stdio, "/dev/ttyS1"},
        {4, false, LineKind::Serial, "/dev/ttyS3"},
        {5, false, LineKind::Serial, ""},
        {-1, false, LineKind::Serial, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lineKindFor(settings(c.port, c.fossil)), c.kind) << c.port << " " << c.fossil;
        EXPECT_EQ(serialDevicePath(c.port), c.device) << c.port;
    }
}

TEST(LineOpener, LocalLogonGetsALineThatIsAlwaysThereAndSilent) {
    LinuxLineOpener opener(std::make_shared<NodeEvents>());

    // The line is moved out of the temporary result, so it lives on after that result is gone.
    auto local = std::move(opener.open(settings(0, true)).line);
    local->send("nobody hears this");
    local->flush();
    EXPECT_TRUE(local->carrier());
    EXPECT_FALSE(local->dataWaiting());
}

// What the sysop is told when the caller's port stays shut: the device and
// the errno, whether it is missing, no terminal or past COM4.
TEST(LineOpener, APortThatStaysShutNamesTheDeviceAndTheReason) {
    LinuxLineOpener opener(std::make_shared<NodeEvents>());
    const terminal::OpenedLine past = opener.open(settings(9, false));
    EXPECT_EQ(past.line, nullptr);
    EXPECT_EQ(past.failure.device, "COM9");
    EXPECT_EQ(past.failure.cause, ENODEV);

    const auto events = std::make_shared<NodeEvents>();
    const SerialLine missing("/dev/no-such-serial-port", events);
    EXPECT_FALSE(missing.opened());
    EXPECT_EQ(missing.openError(), ENOENT);
    // This device exists and can be opened, so the failure comes from its not being a terminal,
    // unlike the missing path above.
    const SerialLine notATerminal("/dev/null", events);
    EXPECT_FALSE(notATerminal.opened());
    EXPECT_EQ(notATerminal.openError(), ENOTTY);
}

}  // namespace
}  // namespace sky::platform
