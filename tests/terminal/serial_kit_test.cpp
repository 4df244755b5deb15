#include "terminal/serial_kit.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "base/endings.hpp"
#include "doubles/node.hpp"
#include "doubles/visit.hpp"
#include "frame/door.hpp"
#include "terminal/input.hpp"

namespace sky::terminal {
namespace {

using testing::Configuration;
using testing::DropFile;
using testing::knownCaller;
using testing::NodeDirectory;
using testing::playerFile;
using testing::ScriptedLine;
using testing::TestSession;
using testing::Visit;

// The keys the kit hands out, a byte a look, until none is waiting.
std::string keysWaiting(SerialKit& kit) {
    std::string keys;
    for (int look = 0; look < 64; ++look) {
        if (kit.dataWaiting() != 0) {
            keys += static_cast<char>(kit.readByte());
        }
    }
    return keys;
}

// A telnet client announces itself first thing, and the kit learns it before
// the first 0xFF it sends; a line that cannot carry telnet never does.
TEST(SerialKit, TelnetOnlyOnALineThatMayCarryItFromACallerWhoNegotiated) {
    const std::string screen = "\xdb\xff\xfb\x01";  // CP437 0xFF, then bytes that read as WILL ECHO
    const struct {
        const char* name;
        bool telnetLine;
        std::string sent;
        std::string toCaller;
        std::string keys;
    } cases[] = {
        {"a telnet client", true, "\xff\xfd\x01\xff\xfb\x03q", "\xdb\xff\xff\xfb\x01", "q"},
        {"no telnet client", true, "q", screen, "q"},
        {"the key 0xFF, the last byte waiting", true, "q\xff", screen, "q\xff"},
        {"a serial port", false, "\xff\xfd\x01q", screen, "\xff\xfd\x01q"},
    };
    for (const auto& c : cases) {
        TestSession t;
        t.line.carryTelnet(c.telnetLine);
        t.s.kit.openComm(t.opener, {.port = 1, .handshake = 3});
        t.line.arrive(1000, c.sent);
        t.clock.advance(1000);
        t.s.kit.sendText(screen);
        EXPECT_EQ(t.line.sent(), c.toCaller) << c.name;
        EXPECT_EQ(keysWaiting(t.s.kit), c.keys) << c.name;  // keys met on the way are kept
    }
}

// However the line finds out that the caller is gone, the visit ends before
// the door's next wait, not a minute later at the next thing due.
TEST(SerialKit, AHangUpFoundByAReadOrAWriteEndsTheVisitBeforeTheNextWait) {
    for (const auto notice : {ScriptedLine::Notice::OnRead, ScriptedLine::Notice::OnWrite}) {
        TestSession t;
        t.line.hangUpAt(1500, notice);
        EXPECT_THROW(readInput(t.s, {.maxKeys = 1, .idleMinutes = 1}), CarrierLost);
        EXPECT_LT(t.clock.elapsed(), 2000);
    }
}

class RefusingOpener : public LineOpener {
public:
    RefusingOpener(const char* device, int cause) : failure_{device, cause} {}
    OpenedLine open(const LineSettings&) override { return {nullptr, failure_}; }

private:
    LineFailure failure_;
};

// A port the door cannot open is a caller without carrier: the visit ends
// as a loss of carrier before its first screen, his day unspent, and the
// system log names the port and the reason, since a forgotten dialout group
// looks like a hang-up anywhere else.
TEST(SerialKit, APortThatCannotBeOpenedIsALossOfCarrierBeforeAnythingIsSpent) {
    struct Case {
        const char* device;
        int cause;
        const char* told;
    };
    const Case cases[] = {
        {"/dev/ttyS0", ENOENT,
         "node 1: cannot open the caller's line COM1, /dev/ttyS0: No such file or directory"},
        {"/dev/ttyS0", EACCES, "node 1: cannot open the caller's line COM1, /dev/ttyS0: Permission denied"},
        {"/dev/ttyS0", ENOTTY,
         "node 1: cannot open the caller's line COM1, /dev/ttyS0: Inappropriate ioctl for device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        NodeDirectory dir;
        Visit visit;
        RefusingOpener opener(c.device, c.cause);
        const std::string players = playerFile({knownCaller()});
        dir.write("INFO.1", DropFile{}.text());
        dir.write("SKYHOL.DEF", Configuration{}.text());
        dir.write("SKYHOL.DAT", players);
        dir.write("INTRO1.ANS", "intro");
        EXPECT_EQ(frame::runDoor(releases::release057(), "1",
                                 {opener, visit.console, visit.clock, visit.random, visit.systemLog}),
                  0);
        const std::string log = dir.read("NODE1.LOG");
        EXPECT_NE(log.find("LOSS OF CARRIER...NODE:1"), std::string::npos);
        EXPECT_EQ(log.find("exited"), std::string::npos);
        EXPECT_EQ(dir.read("INFO.1"), DropFile{}.text());
        EXPECT_EQ(dir.read("SKYHOL.DAT"), players);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_NE(entry.path().filename().string().substr(0, 4), "MAIL");
        }
        EXPECT_LT(visit.clock.elapsed(), 10'000);  // not two minutes of play on no line
        EXPECT_EQ(visit.systemLog.lines(), std::vector<std::string>{c.told});
    }
}

}  // namespace
}  // namespace sky::terminal
