#include "terminal/serial_kit.hpp"

#include <gtest/gtest.h>

#include "doubles/visit.hpp"
#include "frame/door.hpp"
#include "terminal/endings.hpp"
#include "terminal/input.hpp"

namespace sky::terminal {
namespace {

using testing::Configuration;
using testing::DropFile;
using testing::NodeDirectory;
using testing::ScriptedLine;
using testing::TestSession;
using testing::Visit;

TEST(SerialKit, DoublesFFOnceTheCallerHasShownItIsTelnet) {
    const std::string screen = "\xdb\xff\xfb\x01";  // CP437 0xFF, then bytes that read as WILL ECHO
    TestSession t;
    t.s.kit.sendText(screen);
    t.line.arrive(1000, "\xff\xfd\x01\xff\xfb\x03");
    t.clock.advance(1000);
    t.s.kit.sendText(screen);  // known from its negotiation before any prompt
    EXPECT_EQ(t.line.sent(), screen + "\xdb\xff\xff\xfb\x01");

    TestSession plain;
    plain.line.arrive(1000, "q");
    plain.clock.advance(1000);
    plain.s.kit.sendText(screen);
    EXPECT_EQ(plain.line.sent(), screen);
    ASSERT_EQ(plain.s.kit.dataWaiting(), 1);  // the key met on the way is kept
    EXPECT_EQ(plain.s.kit.readByte(), 'q');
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
    std::unique_ptr<Line> open(const LineSettings&) override { return nullptr; }
};

TEST(SerialKit, APortThatCannotBeOpenedLeavesTheVisitToEndThroughItsLimits) {
    NodeDirectory dir;
    Visit visit;
    RefusingOpener opener;
    dir.write("INFO.1", DropFile{}.text());
    dir.write("SKYHOL.DEF", Configuration{}.text());
    dir.write("INTRO1.ANS", "intro");
    EXPECT_EQ(frame::runDoor(releases::release057(), "1", {opener, visit.console, visit.clock, visit.random}),
              0);
    const std::string log = dir.read("NODE1.LOG");
    EXPECT_NE(log.find("exited"), std::string::npos);
    EXPECT_EQ(log.find("LOSS OF CARRIER"), std::string::npos);
    EXPECT_NE(dir.read("INFO.1"), DropFile{}.text());  // LORD gets its drop file back
}

}  // namespace
}  // namespace sky::terminal
