/*
 * Runs SerialLine over a pseudo-terminal: the slave side is the port the line opens, the master
 * side plays the far end. The fixture puts the slave at 2400 baud and keeps its settings, so a
 * test can tell what the line changes and what it gives back. Input and hang-ups reach the line
 * through a sleep of the shared NodeEvents, so tests call tick between acting on the master and
 * asking the line.
 */
#include "platform/serial_line.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "descriptors.hpp"
#include "platform/node_events.hpp"
#include "termios_compare.hpp"

namespace sky::platform {
namespace {

using namespace std::chrono_literals;
using testing::Pty;
using testing::readBytes;
using testing::writeAll;

class SerialLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(pty.slave.get(), 0);
        // As a host might leave the port. (A pty keeps no framing of its
        // own; terminal_mode_test covers that it is left alone.)
        termios t = pty.slaveSettings();
        cfsetispeed(&t, B2400);
        cfsetospeed(&t, B2400);
        ASSERT_EQ(tcsetattr(pty.slave.get(), TCSANOW, &t), 0);
        // Read back instead of keeping t, since a driver may not take every flag as asked and the
        // later comparison is with what the terminal really holds.
        found = pty.slaveSettings();
    }
    Wake tick() { return events->sleep(0ms); }

    std::shared_ptr<NodeEvents> events = std::make_shared<NodeEvents>();
    Pty pty;
    termios found{};
};

TEST_F(SerialLineTest, OpensRawWithBothHandshakesAndLeavesTheSpeed) {
    SerialLine line(pty.path, events);
    const termios t = pty.slaveSettings();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | ISTRIP), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
    // With CLOCAL clear the driver heeds the modem's carrier signal.
    EXPECT_EQ(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B2400));
    EXPECT_TRUE(line.carrier());  // a pty has no DCD to ask
}

TEST_F(SerialLineTest, CarriesBytesBothWaysUnchanged) {
    SerialLine line(pty.path, events);
    line.send("ATH0\r\n\x80");
    line.flush();
    EXPECT_EQ(readBytes(pty.master.get(), 7), "ATH0\r\n\x80");
    writeAll(pty.master.get(), "ok\r");
    tick();
    std::string got;
    while (line.dataWaiting()) {
        got += static_cast<char>(line.readByte());
    }
    EXPECT_EQ(got, "ok\r");
}

TEST_F(SerialLineTest, HangUpDropsCarrier) {
    SerialLine line(pty.path, events);
    pty.master.reset();
    tick();
    EXPECT_FALSE(line.carrier());
    // A hung-up descriptor stays ready for poll, so a line still being watched would end this
    // sleep at once, and every later one.
    EXPECT_EQ(events->sleep(20ms), Wake::Timeout);
}

TEST_F(SerialLineTest, SettingsAsFoundComeBackOnCloseAndOnDestruction) {
    {
        SerialLine line(pty.path, events);
        line.close();
        EXPECT_TRUE(testing::sameSettings(pty.slaveSettings(), found));
        EXPECT_FALSE(line.carrier());
        // Closing again must be harmless, and the destructor still runs after it.
        line.close();
    }
    { SerialLine line(pty.path, events); }
    EXPECT_TRUE(testing::sameSettings(pty.slaveSettings(), found));
}

TEST(SerialLine, DeviceThatCannotBeUsedHasNoCarrier) {
    auto events = std::make_shared<NodeEvents>();
    for (const char* path : {"/nonexistent/ttyS9", "", "/dev/null"}) {
        // /dev/null can be opened but is no terminal, so a successful open alone does not make the
        // line usable.
        SerialLine line(path, events);
        EXPECT_FALSE(line.opened()) << path;
        EXPECT_FALSE(line.carrier()) << path;
        EXPECT_FALSE(line.dataWaiting()) << path;
        // With no device behind them these calls only have to return.
        line.send("lost");
        line.flush();
        line.takeInNow();
        line.close();
    }
}

}  // namespace
}  // namespace sky::platform
