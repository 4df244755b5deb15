/*
 * Checks makeRaw on termios values held in memory, and terminalDevice on real descriptors. The raw
 * mode tests start from hostSettings, a line in ordinary seven-bit use, and see which flags go and
 * which stay.
 */
#include "platform/terminal_mode.hpp"

#include <gtest/gtest.h>

#include "descriptors.hpp"

namespace sky::platform {
namespace {

// The flags that raw mode must clear are all set here, since finding them clear afterwards would
// otherwise prove nothing.
termios hostSettings() {
    termios t{};
    t.c_iflag = ICRNL | IXON | ISTRIP | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    t.c_cflag = CS7 | PARENB | CREAD | HUPCL;
    cfsetispeed(&t, B2400);
    cfsetospeed(&t, B2400);
    return t;
}

TEST(TerminalMode, RawModeStopsAllProcessingButNeverTheSpeed) {
    for (const Framing framing : {Framing::Eight, Framing::AsFound}) {
        termios t = hostSettings();
        makeRaw(t, framing);
        EXPECT_EQ(t.c_iflag & (ICRNL | IXON | ISTRIP | BRKINT), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        // A read returns as soon as one byte is there, with no timer.
        EXPECT_EQ(t.c_cc[VMIN], 1);
        EXPECT_EQ(t.c_cc[VTIME], 0);
        EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
        EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B2400));
        EXPECT_NE(t.c_cflag & HUPCL, 0u);
    }
}

TEST(TerminalMode, FramingIsEightBitsOrLeftAsFound) {
    termios eight = hostSettings();
    makeRaw(eight, Framing::Eight);
    // CSIZE is a mask of more than one bit, so the whole field is compared; PARENB in the mask
    // shows that parity is off too.
    EXPECT_EQ(eight.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
    termios found = hostSettings();
    makeRaw(found, Framing::AsFound);
    EXPECT_EQ(found.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS7 | PARENB));
}

TEST(TerminalMode, DeviceIdentifiesTheTerminalBehindEachDescriptor) {
    testing::Pty one;
    testing::Pty two;
    ASSERT_GE(one.slave.get(), 0);
    ASSERT_GE(two.slave.get(), 0);
    // A second descriptor for the same terminal, which must count as the same device. O_NOCTTY
    // keeps it from becoming the controlling terminal.
    const testing::Fd again(::open(one.path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    EXPECT_TRUE(terminalDevice(one.slave.get()).has_value());
    EXPECT_EQ(terminalDevice(one.slave.get()), terminalDevice(again.get()));
    EXPECT_NE(terminalDevice(one.slave.get()), terminalDevice(two.slave.get()));
    testing::Pipe pipe;
    EXPECT_FALSE(terminalDevice(pipe.readEnd.get()).has_value());
    EXPECT_FALSE(terminalDevice(-1).has_value());
}

}  // namespace
}  // namespace sky::platform
