// Whole visits over the caller's line as the serial kit drives it: the
// door's screens to a UTF-8 caller, and a port that would not open.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "doubles/node.hpp"
#include "doubles/visit.hpp"
#include "frame/door.hpp"
#include "terminal/line_charset.hpp"

namespace sky::terminal {
namespace {

using testing::Configuration;
using testing::DropFile;
using testing::knownCaller;
using testing::NodeDirectory;
using testing::playerFile;
using testing::Visit;

// The door's texts and the ANSI screen in UTF-8; a RIP caller's terminal
// reads CP437, its screen and the door's texts alike.
TEST(SerialKit, AVisitInUtf8SendsTheAnsiScreenInUtf8AndARipCallersAsItIs) {
    for (const bool rip : {false, true}) {
        SCOPED_TRACE(rip ? "RIP" : "ANSI");
        NodeDirectory dir;
        Visit visit;
        DropFile drop;
        drop.lines[2] = rip ? "RIP YES" : "NO RIP";
        dir.write("INFO.1", drop.text());
        dir.write("SKYHOL.DEF", Configuration{}.text());
        dir.write(rip ? "INTRO1.RIP" : "INTRO1.ANS", "\xdb\xb0 intro\r\n");
        visit.line.answer(" MORE ", "\r");
        visit.line.answer("(I,J,", "J");
        EXPECT_EQ(frame::runDoor(releases::release057(), "1", visit.devices(), LineCharset::Utf8), 0);
        const std::string& sent = visit.line.sent();
        EXPECT_NE(sent.find(rip ? "\xdb\xb0 intro\r\n" : "\u2588\u2591 intro\r\n"), std::string::npos);
        EXPECT_NE(sent.find(rip ? "\xb0\xb1\xb2\xdb Press" : "\u2591\u2592\u2593\u2588 Press"),
                  std::string::npos);
    }
}

class RefusingOpener : public LineOpener {
public:
    RefusingOpener(const char* device, int cause, std::function<void()> meanwhile)
        : failure_{device, cause}, meanwhile_(std::move(meanwhile)) {}
    OpenedLine open(const LineSettings&) override {
        meanwhile_();
        return {nullptr, failure_};
    }

private:
    LineFailure failure_;
    std::function<void()> meanwhile_;
};

// What another node, or the sysop, does to the player file while the door
// tries the port, after the search.
enum class Meanwhile : std::uint8_t { Nothing, Appended, Changed, Replaced, MadeADirectory };

void change(const NodeDirectory& dir, Meanwhile what) {
    const std::string players = dir.read("SKYHOL.DAT");
    switch (what) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::Appended:
            dir.write("SKYHOL.DAT", players + playerFile({knownCaller("OTHER NODE")}));
            break;
        case Meanwhile::Changed:
            dir.write("SKYHOL.DAT", players.substr(0, players.size() - 1) + "X");
            break;
        case Meanwhile::Replaced:
            dir.write("SKYHOL.NEW", players);
            std::filesystem::rename(dir.path() + "/SKYHOL.NEW", dir.path() + "/SKYHOL.DAT");
            break;
        case Meanwhile::MadeADirectory:
            std::filesystem::remove(dir.path() + "/SKYHOL.DAT");
            std::filesystem::create_directory(dir.path() + "/SKYHOL.DAT");
            break;
    }
}

// A port the door cannot open is a caller without carrier: the visit ends
// as a loss of carrier before its first screen, his day unspent, and the
// system log names the port and the reason, since a forgotten dialout group
// looks like a hang-up anywhere else. A new caller's record, added by the
// search, is taken back while the file still ends with it as written;
// otherwise it stays, and the system log says so.
TEST(SerialKit, APortThatCannotBeOpenedIsALossOfCarrierBeforeAnythingIsSpent) {
    const std::string noDevice =
        "node 1: cannot open the caller's line COM1, /dev/ttyS0: No such file or directory";
    const std::string kept =
        "node 1: SKYHOL.DAT changed during the visit: record 2 of ANNE NEW, whose line "
        "never opened, is kept";
    struct Case {
        const char* name;
        int cause;
        bool newCaller;
        Meanwhile meanwhile;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"no device", ENOENT, false, Meanwhile::Nothing, {noDevice}},
        {"no right to it",
         EACCES,
         false,
         Meanwhile::Nothing,
         {"node 1: cannot open the caller's line COM1, /dev/ttyS0: Permission denied"}},
        {"no terminal",
         ENOTTY,
         false,
         Meanwhile::Nothing,
         {"node 1: cannot open the caller's line COM1, /dev/ttyS0: Inappropriate ioctl for device"}},
        {"a new caller", ENOENT, true, Meanwhile::Nothing, {noDevice}},
        {"a new caller, another record after his", ENOENT, true, Meanwhile::Appended, {noDevice, kept}},
        {"a new caller, his record changed", ENOENT, true, Meanwhile::Changed, {noDevice, kept}},
        {"a new caller, the file replaced", ENOENT, true, Meanwhile::Replaced, {noDevice, kept}},
        {"a new caller, the file gone",
         ENOENT,
         true,
         Meanwhile::MadeADirectory,
         {noDevice, "node 1: cannot take the new caller's record back from SKYHOL.DAT: Is a directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NodeDirectory dir;
        Visit visit;
        std::string changed;
        RefusingOpener opener("/dev/ttyS0", c.cause, [&] {
            change(dir, c.meanwhile);
            changed = dir.read("SKYHOL.DAT");
        });
        const std::string players = playerFile({knownCaller()});
        DropFile drop;
        if (c.newCaller) {
            drop.lines[6] = "ANNE";
            drop.lines[7] = "NEW";
        }
        dir.write("INFO.1", drop.text());
        dir.write("SKYHOL.DEF", Configuration{}.text());
        dir.write("SKYHOL.DAT", players);
        dir.write("INTRO1.ANS", "intro");
        EXPECT_EQ(frame::runDoor(releases::release057(), "1",
                                 {opener, visit.console, visit.clock, visit.random, visit.systemLog}),
                  0);
        const std::string log = dir.read("NODE1.LOG");
        EXPECT_NE(log.find("LOSS OF CARRIER...NODE:1"), std::string::npos);
        EXPECT_EQ(log.find("exited"), std::string::npos);
        EXPECT_EQ(log.find("ERROR"), std::string::npos);
        EXPECT_EQ(dir.read("INFO.1"), drop.text());
        EXPECT_EQ(dir.read("SKYHOL.DAT"), c.meanwhile == Meanwhile::Nothing ? players : changed);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            EXPECT_NE(entry.path().filename().string().substr(0, 4), "MAIL");
        }
        EXPECT_LT(visit.clock.elapsed(), 10'000);  // not two minutes of play on no line
        EXPECT_EQ(visit.systemLog.lines(), c.told);
    }
}

}  // namespace
}  // namespace sky::terminal
