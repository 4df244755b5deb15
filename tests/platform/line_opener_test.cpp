#include "platform/line_opener.hpp"

#include <gtest/gtest.h>

#include "platform/node_events.hpp"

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

    auto local = opener.open(settings(0, true));
    local->send("nobody hears this");
    local->flush();
    EXPECT_TRUE(local->carrier());
    EXPECT_FALSE(local->dataWaiting());

    EXPECT_EQ(opener.open(settings(9, false)), nullptr);
}

}  // namespace
}  // namespace sky::platform
