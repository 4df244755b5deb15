#include "terminal/serial_kit.hpp"

#include <gtest/gtest.h>

#include "doubles/visit.hpp"
#include "frame/door.hpp"
#include "terminal/input.hpp"

namespace sky::terminal {
namespace {

using testing::Configuration;
using testing::DropFile;
using testing::NodeDirectory;
using testing::TestSession;
using testing::Visit;

TEST(SerialKit, DoublesFFOnceTheCallerHasShownItIsTelnet) {
    TestSession t;
    t.s.kit.sendText("\xdb\xff\xfb\x01");
    t.line.arrive(2000, "\xff\xfd\x01\xff\xfb\x03x");
    readInput(t.s, {.maxKeys = 1});
    EXPECT_EQ(t.s.inputText, "x");
    t.s.kit.sendText("\xdb\xff\xfb\x01");
    t.s.kit.sendText("plain");
    EXPECT_EQ(t.line.sent(), "\xdb\xff\xfb\x01\x1b[1;37;40m\xdb\xff\xff\xfb\x01plain");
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
