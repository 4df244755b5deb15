#include "platform/line_opener.hpp"

#include <gtest/gtest.h>

#include "platform/console_choice.hpp"
#include "platform/local_console.hpp"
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
    auto events = std::make_shared<NodeEvents>();
    LocalConsole console(events, Charset::Ascii, -1);
    console.attachHeadless();  // keeps the test off the real terminals
    LinuxLineOpener opener(events, console);

    auto local = opener.open(settings(0, true));
    local->send("nobody hears this");
    local->flush();
    EXPECT_TRUE(local->carrier());
    EXPECT_FALSE(local->dataWaiting());

    auto nowhere = opener.open(settings(9, false));
    EXPECT_FALSE(nowhere->carrier());
}

TEST(ConsoleChoice, TheSysopsTerminalIsNeverTheCallers) {
    constexpr std::uint64_t caller = 0x8801;
    constexpr std::uint64_t sysop = 0x0401;
    const struct {
        const char* name = nullptr;
        TerminalFacts facts;
        LineKind kind = LineKind::Local;
        ConsoleSource expected = ConsoleSource::Headless;
    } cases[] = {
        {"local at a terminal", {sysop, sysop, {}}, LineKind::Local, ConsoleSource::Stdio},
        {"local, output only", {{}, sysop, {}}, LineKind::Local, ConsoleSource::Stdio},
        {"local, no terminal", {{}, {}, sysop}, LineKind::Local, ConsoleSource::Headless},
        {"fossil, node terminal apart", {caller, caller, sysop}, LineKind::Stdio, ConsoleSource::DevTty},
        {"fossil, socket caller", {{}, {}, sysop}, LineKind::Stdio, ConsoleSource::DevTty},
        {"fossil, tty is the caller", {caller, caller, caller}, LineKind::Stdio, ConsoleSource::Headless},
        {"fossil, tty is caller output", {{}, caller, caller}, LineKind::Stdio, ConsoleSource::Headless},
        {"fossil, no tty", {caller, caller, {}}, LineKind::Stdio, ConsoleSource::Headless},
        {"serial at a terminal", {sysop, sysop, sysop}, LineKind::Serial, ConsoleSource::Stdio},
        {"serial, stdio redirected", {{}, {}, sysop}, LineKind::Serial, ConsoleSource::DevTty},
        {"serial, nothing", {{}, {}, {}}, LineKind::Serial, ConsoleSource::Headless},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chooseConsole(c.kind, c.facts), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace sky::platform
