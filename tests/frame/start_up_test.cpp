#include "frame/start_up.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/endings.hpp"
#include "doubles/child_process.hpp"
#include "frame_fixture.hpp"
#include "players/player_record.hpp"
#include "session/session.hpp"

namespace sky::frame {
namespace {

using terminal::attribute;
using testing::Configuration;
using testing::crLfLines;
using testing::DropFile;
using testing::Node;
using testing::NodeDirectory;
using testing::VirtualClock;

// Start-up alone, for the state it leaves; it returns after the opening
// screen (missing in these nodes, so no MORE prompt waits).
struct StartUp {
    explicit StartUp(const Configuration& def = {}, const DropFile& drop = {},
                     const std::string& dropName = "INFO.1") {
        node.dir.write("SKYHOL.DEF", def.text());
        node.dir.write(dropName, drop.text());
        // The configuration's second line is put straight in front of the file name, so a
        // directory given there has to end in a slash.
        node.dir.write(def.lines[1] + "SKYHOL.DAT", testing::playerFile({testing::knownCaller()}));
    }
    // The returned reference is to the member s, so it is good only as long as this StartUp lives.
    Session& run(const std::string& tail = "1") {
        startUp(s, tail);
        return s;
    }
    Node node;
    // Declared after node because it is built from node.devices(); members are initialised in
    // order of declaration and destroyed in reverse, so the devices outlive the session.
    Session s{releases::release057(), node.devices()};
};

TEST(StartUp, ABlankCommandLineIsRefusedAfterTheBanner) {
    // A tail of blanks counts as no tail at all.
    for (const char* tail : {"", "   "}) {
        Node node;
        node.writeStandardFiles();
        EXPECT_EQ(node.run(tail), 0);
        EXPECT_TRUE(node.console.showedTogether({"", "SKYHOLLOW IGM DOOR  v 0.57", "Last Compiled : 01-19-96",
                                                 "", "Invalid Comand line parameters.... Exiting!"}))
            << '"' << tail << '"';
        const auto& banner = node.console.find("SKYHOLLOW IGM DOOR  v 0.57")->cells;
        EXPECT_EQ(banner[0].attr, attribute(10, 0));
        // Column 20 is the v of the version: "SKYHOLLOW IGM DOOR" fills columns 0 to 17 and two
        // blanks follow. Column 16 of the next row is likewise the first digit of the date.
        EXPECT_EQ(banner[20].attr, attribute(13, 0));
        const auto& compiled = node.console.find("Last Compiled : 01-19-96")->cells;
        EXPECT_EQ(compiled[0].attr, attribute(11, 0));
        EXPECT_EQ(compiled[16].attr, attribute(12, 0));
        EXPECT_EQ(node.visit.console.bells(), 1);
        // The refusal comes before anything is opened or written: no request for the line, no log,
        // and the drop file as it was.
        EXPECT_TRUE(node.visit.opener.requests().empty());
        EXPECT_FALSE(node.dir.exists("SKYHOL.ERR"));
        EXPECT_FALSE(node.dir.exists("NODE1.LOG"));
        EXPECT_EQ(node.dir.read("INFO.1"), DropFile{}.text());
    }
}

TEST(StartUp, RunsItsStepsInOrder) {
    Configuration def;
    def.lines[6] = "YES";
    DropFile drop;
    drop.lines[8] = "2";
    StartUp start(def, drop, "INFO.3");
    Session& s = start.run(" 3 ");
    EXPECT_EQ(s.commandLine, "3 ");
    EXPECT_EQ(s.nodeNumber, 3);
    EXPECT_TRUE(start.node.console.showedInOrder({
        "SKYHOLLOW IGM DOOR  v 0.57",
        "Last Compiled : 01-19-96",
        "SKYHOL.DEF <------- FOUND!",
        "Reading SKYHOL.DEF",
        "DEBUG = ON",
        "LINE 10 : 10",
        " CALLER IS ON NODE :  3",
        "INFO.3<------FOUND",
        "Reading INFO.3",
        "CHECKING INTEGRITY/LENGTH!",
        "Number of LINES found in INFO.X :  14",
        "NO RIP",
        "      BBS NODE :  3",
        "SKYHOL.DAT FOUND!",
        "         STATUS : NEVER PLAYED TODAY",
        "INFO.x shows : LORD was NOT running under a FOSSIL DRIVER!",
        "Using SKYHOLLOW INTERNAL COMM routines.....",
        "COM PORT =  2",
        "IRQ =  3",
        "STANDARD IRQ...COM 1-4",
        "OPENING COMPORT  2 , 3 , 0 , 0 , 0 , 3 , 0",
        "ENTERING SKYHOLLOW DOOR",
        "Log writing ON",
        "Sending  : INTRO1.ANS",
        "INTRO1.ANS not found",
    }));
    EXPECT_TRUE(start.node.console.showedTogether({"STANDARD IRQ...COM 1-4", "",
                                                   "OPENING COMPORT  2 , 3 , 0 , 0 , 0 , 3 , 0",
                                                   "ENTERING SKYHOLLOW DOOR", "", "Log writing ON", ""}));
    ASSERT_EQ(start.node.visit.opener.requests().size(), 1U);
    const terminal::LineSettings& opened = start.node.visit.opener.requests()[0];
    EXPECT_EQ(opened.port, 2);
    EXPECT_EQ(opened.irq, 3);
    EXPECT_EQ(opened.dataBits, 0);
    EXPECT_EQ(opened.parity, 0);
    EXPECT_EQ(opened.speed, 0);
    EXPECT_EQ(opened.handshake, 3);
    EXPECT_FALSE(opened.fossil);
    EXPECT_EQ(s.formFeed, "\f");
    EXPECT_EQ(s.bell, "\a");
    EXPECT_EQ(start.node.visit.random.seeded(), 36000.0);
    // Nothing of the start-up reaches the caller.
    EXPECT_EQ(start.node.visit.line.sent(), "");
    // After the debug pauses: 1 + 3 (configuration), 3 + 2 (drop file), 1
    // (the one record searched), 1 (opening the line), 1 (entering) and 1
    // (log).
    EXPECT_EQ(start.node.dir.read("NODE3.LOG"),
              crLfLines({testing::hyphens(66), "      BBS : TEST BBS",
                         "     USER : JOHN SMITH entered SKYHOLLOW IGM on 01-19-1996", "     TIME : 10:00:13",
                         "USER BAUD : 38400 bps", " BBS BAUD : 38400 bps", "     PORT :  2", "      IRQ :  3",
                         "     NODE :  3"}));
}

TEST(StartUp, TheCommandLineNamesTheNode) {
    struct Case {
        const char* tail;
        std::int16_t node;
        const char* dropFile;
    };
    const Case cases[] = {{" 3 ", 3, "INFO.3"}, {"abc", 0, "INFO.0"},           {"7x", 7, "INFO.7"},
                          {"2.5", 2, "INFO.2"}, {"99999", 32767, "INFO.32767"}, {"-2", -2, "INFO.-2"}};
    for (const Case& c : cases) {
        DropFile drop;
        drop.lines[0] = c.dropFile;
        StartUp start({}, drop, c.dropFile);
        Session& s = start.run(c.tail);
        EXPECT_EQ(s.nodeNumber, c.node) << c.tail;
        EXPECT_EQ(s.dropFile[door_files::DropLine::Account], c.dropFile) << c.tail;
    }
}

TEST(StartUp, OnlyAFossilLineReadingFossilSelectsTheDriver) {
    struct Case {
        const char* text;
        bool driver;
    };
    for (const Case& c : {Case{"FOSSIL", true}, Case{" FOSSIL ", true}, Case{"fossil", false},
                          Case{"FOSSILS", false}, Case{"", false}}) {
        DropFile drop;
        drop.lines[11] = c.text;
        StartUp start({}, drop);
        Session& s = start.run();
        EXPECT_EQ(s.lineSettings.fossil, c.driver ? 1 : 0) << '"' << c.text << '"';
        EXPECT_EQ(start.node.visit.opener.requests().at(0).fossil, c.driver) << c.text;
        if (c.driver) {
            EXPECT_EQ(s.lineSettings.irq, 0);
            EXPECT_TRUE(start.node.console.showedTogether(
                {"", "INFO.x shows : LORD was running under a FOSSIL DRIVER!", "", "",
                 "OPENING COMPORT  1 , 0 , 0 , 0 , 0 , 3 , 1"}));
            EXPECT_FALSE(start.node.console.showed("Using SKYHOLLOW INTERNAL COMM routines....."));
            EXPECT_NE(start.node.dir.read("NODE1.LOG").find("     PORT : FOSSIL ACTIVE\r\n"),
                      std::string::npos);
        } else {
            EXPECT_EQ(s.lineSettings.irq, 4) << c.text;
            EXPECT_TRUE(
                start.node.console.showed("INFO.x shows : LORD was NOT running under a FOSSIL DRIVER!"));
        }
    }
}

TEST(StartUp, TheInterruptLineFollowsThePortAndTheBoard) {
    struct Case {
        const char* board;
        const char* port;
        std::int16_t irq;
        const char* note;
    };
    const Case cases[] = {
        {"TEST BBS", "0", 0, "STANDARD IRQ...COM 1-4"},
        {"TEST BBS", "1", 4, "STANDARD IRQ...COM 1-4"},
        {"TEST BBS", "2", 3, "STANDARD IRQ...COM 1-4"},
        {"TEST BBS", "3", 4, "STANDARD IRQ...COM 1-4"},
        {"TEST BBS", "4", 3, "STANDARD IRQ...COM 1-4"},
        {"TEST BBS", "5", 0, "STANDARD IRQ...COM 1-4"},
        {"KESTREL BBS", "4", 5, "NON-STANDARD IRQ for KESTREL BBS ONLY"},
        {"  KESTREL BBS ", "4", 5, "NON-STANDARD IRQ for KESTREL BBS ONLY"},
        {"KESTREL BBS", "2", 3, "STANDARD IRQ...COM1 and 2 for KESTREL BBS ONLY"},
        {"KESTREL BBS", "0", 0, "STANDARD IRQ...COM1 and 2 for KESTREL BBS ONLY"},
        {"Kestrel BBS", "4", 3, "STANDARD IRQ...COM 1-4"},
    };
    for (const Case& c : cases) {
        Configuration def;
        def.lines[2] = c.board;
        DropFile drop;
        drop.lines[8] = c.port;
        StartUp start(def, drop);
        Session& s = start.run();
        const std::string irq = " " + std::to_string(c.irq);
        EXPECT_EQ(s.lineSettings.irq, c.irq) << c.board << " COM" << c.port;
        EXPECT_EQ(s.lineSettings.fossil, 0);
        EXPECT_TRUE(start.node.console.showedInOrder(
            {std::string("COM PORT =  ") + c.port, "IRQ = " + irq, c.note,
             std::string("OPENING COMPORT  ") + c.port + " ," + irq + " , 0 , 0 , 0 , 3 , 0"}))
            << c.board << " COM" << c.port;
        EXPECT_EQ(start.node.console.showed("0 = Local LogOn"), std::string(c.port) == "0");
        EXPECT_EQ(start.node.visit.opener.requests().at(0).port, s.comPort);
    }
}

TEST(StartUp, TheSessionEndsOneMinuteBeforeTheHostsMinutesRunOut) {
    struct Case {
        const char* minutes;
        terminal::WallTime start;
        std::int32_t sessionEnd;
    };
    // The end is the start in seconds since midnight, plus 60 times the minutes, less 60. Thirty
    // minutes from 10:00:00 give 36000 + 1800 - 60 = 37740. One minute leaves the end at the start
    // itself; "abc" counts as 0 and "0.5" as half a minute, so both end before they began. The 900
    // in the second row does not move the end.
    const Case cases[] = {
        {"30", VirtualClock::at(10, 0, 0), 10 * 3600 + 29 * 60},
        {" 30", VirtualClock::at(10, 0, 0, 900), 10 * 3600 + 29 * 60},
        {"1", VirtualClock::at(23, 59, 30), 23 * 3600 + 59 * 60 + 30},
        {"abc", VirtualClock::at(10, 0, 0), 10 * 3600 - 60},
        {"0.5", VirtualClock::at(10, 0, 0), 10 * 3600 - 30},
    };
    for (const Case& c : cases) {
        // Built by hand because StartUp offers no way to choose the clock's starting time.
        Node node(c.start);
        node.writeStandardFiles();
        DropFile drop;
        drop.lines[4] = c.minutes;
        node.dir.write("INFO.1", drop.text());
        Session s(releases::release057(), node.devices());
        startUp(s, "1");
        EXPECT_EQ(s.sessionEnd, c.sessionEnd) << c.minutes;
    }
}

TEST(StartUp, AMissingConfigurationIsReportedAndTheVisitGoesOn) {
    Node node;
    node.dir.write("INFO.4", DropFile{}.text());
    node.dir.write("SKYHOL.DAT", testing::playerFile({testing::knownCaller()}));
    // The reply is set to arrive at a moment on the virtual clock, not as the answer to a prompt.
    node.visit.line.arrive(10'000, "R");
    EXPECT_EQ(node.run("4"), 0);
    // The missing configuration is recorded twice, in two wordings, and the missing opening screen
    // once.
    EXPECT_EQ(node.dir.read("SKYHOL.ERR"),
              crLfLines({"SKYHOL.DEF <<----- NOT FOUND  01-19-1996",
                         "SKYHOL.DEF <---- NOT FOUND...NODE:4 ->  / 01-19-1996 at 10:00:02",
                         "INTRO1.ANS <<----- NOT FOUND  01-19-1996"}));
    EXPECT_TRUE(
        node.console.showedInOrder({"SKYHOL.DEF not found", "SKYHOL.DEF<-----NOT FOUND", "INFO.4<------FOUND",
                                    "Log writing OFF", "Y'ALL COME BACK SOON NOW!......"}));
    EXPECT_FALSE(node.dir.exists("SKYHOL.DEF"));
    // Logging off, yet the exit block is there; the files lie in the current
    // directory.
    EXPECT_TRUE(node.dir.read("NODE4.LOG")
                    .starts_with("     USER : JOHN SMITH exited SKYHOLLOW IGM on 01-19-1996\r\n"));
    EXPECT_TRUE(node.dir.exists("SYSOP.LOG"));
}

// An account that can make no mail file is refused as soon as the drop file
// is read: no record added for the new caller, no drop file written back.
TEST(StartUp, AnAccountThatCanNameNoMailFileIsRefusedBeforeAnythingIsWritten) {
    // 247 digits, so that 4 + 247 + 4 makes 255 bytes, the longest file name the usual Linux file
    // systems take. One digit more is refused.
    const std::string longest(255 - 8, '9');  // "MAIL" and ".DAT" around it
    // The NUL case passes its length, 2, because a plain literal would stop at the NUL and leave a
    // good "7". The CP437 letter is a literal of its own because a hex escape takes in every hex
    // digit after it, and would swallow the 7.
    const struct {
        const char* what;
        std::string account;
        bool refused;
    } cases[] = {
        {"a slash", "7/x", true},
        {"a backslash", "7\\x", true},
        {"two dots", "..7", true},
        {"a NUL", std::string("7\0", 2), true},
        {"an ESC", "7\x1b[2J", true},
        {"a DEL", "7\x7f", true},
        {"a name one byte too long", longest + "9", true},
        {"the longest name", longest, false},
        {"blanks around it", " 12 ", false},
        {"CP437 letters",
         "\x8E"
         "7",
         false},
    };
    for (const auto& c : cases) {
        Node node;
        node.writeStandardFiles();
        DropFile drop;
        drop.lines[0] = c.account;
        // Makes the caller a new one, so that an accepted visit has both a record to add and a
        // drop file to write back. Without this the two checks at the end could not tell a refusal
        // from an acceptance.
        drop.lines[6] = "NEW";
        node.dir.write("INFO.1", drop.text());
        node.visit.line.answer("(I,J,V,S,R) ", "R");
        EXPECT_EQ(node.run(), 0);
        const std::string log = node.dir.read("NODE1.LOG");
        EXPECT_EQ(log.find("ERROR -----> Bad File Name Specified\r\n") != std::string::npos, c.refused)
            << c.what;
        // The standard player file holds one record: a refusal leaves it at one, and an accepted
        // new caller makes it two.
        EXPECT_EQ(node.dir.read("SKYHOL.DAT").size(), (c.refused ? 1U : 2U) * players::recordSize) << c.what;
        EXPECT_EQ(node.dir.read("INFO.1") == drop.text(), c.refused) << c.what;
    }
}

// The mail file as start-up may find it: the states the exit's append would
// refuse end the start-up through the trap, with the exit's code, before the
// drop file is written back or a record added for the new caller; the others
// play on. The visits run as an ordinary user, since root may write a
// read-only file; another user's link takes root to plant.
TEST(StartUp, AMailFileTheExitCouldNotAppendToIsRefusedBeforeAnythingIsWritten) {
    constexpr uid_t anotherUser = 4242;
    const std::string mailFile = "MAIL7.DAT";
    const std::string earlier = "earlier\r\n";
    const struct {
        const char* what;
        std::function<bool(const NodeDirectory&)> made;  // false: it cannot be made here
        const char* refusal;  // the trap's line in the node log; none: the visit plays
    } cases[] = {
        {"missing", [](const NodeDirectory&) { return true; }, nullptr},
        {"a file",
         [&](const NodeDirectory& dir) {
             dir.write(mailFile, earlier);
             return true;
         },
         nullptr},
        {"another user's link",
         [&](const NodeDirectory& dir) {
             std::filesystem::create_directory("outside");
             dir.write("outside/" + mailFile, earlier);
             return ::symlink(("outside/" + mailFile).c_str(), mailFile.c_str()) == 0 &&
                    ::lchown(mailFile.c_str(), anotherUser, anotherUser) == 0;
         },
         " ERROR 70 "},
        {"a FIFO", [&](const NodeDirectory&) { return ::mkfifo(mailFile.c_str(), 0600) == 0; }, " ERROR 75 "},
        {"a directory", [&](const NodeDirectory&) { return std::filesystem::create_directory(mailFile); },
         " ERROR 75 "},
        {"read-only",
         [&](const NodeDirectory& dir) {
             dir.write(mailFile, earlier);
             return ::chmod(mailFile.c_str(), 0444) == 0;
         },
         " ERROR 70 "},
    };
    std::string unmade;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node node;
        DropFile drop;
        drop.lines[6] = "NEW";
        node.writeStandardFiles({}, drop);
        if (!c.made(node.dir)) {
            unmade += std::string(" ") + c.what + ";";
            continue;
        }
        const std::string before = std::filesystem::is_regular_file(mailFile) ? node.dir.read(mailFile) : "";
        testing::handToOrdinaryUser(node.dir.path());
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            if (!entry.is_symlink()) {
                testing::handToOrdinaryUser(entry.path().string());
            }
        }
        node.visit.line.answer("(I,J,V,S,R) ", "R");
        const auto outcome = testing::inChild([&node] {
            testing::becomeOrdinaryUser();
            node.run();
            return std::string();
        });
        SKY_REQUIRE_CHILD_RAN(outcome);
        const std::string log = node.dir.read("NODE1.LOG");
        const std::string mail = std::filesystem::is_regular_file(mailFile) ? node.dir.read(mailFile) : "";
        if (c.refusal != nullptr) {
            EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
            EXPECT_EQ(log.find(" entered SKYHOLLOW IGM"), std::string::npos);
            EXPECT_EQ(node.dir.read("INFO.1"), drop.text());
            EXPECT_EQ(node.dir.read("SKYHOL.DAT"), testing::playerFile({testing::knownCaller()}));
            EXPECT_EQ(mail, before);
        } else {
            EXPECT_NE(log.find(" exited SKYHOLLOW IGM"), std::string::npos) << log;
            EXPECT_EQ(node.dir.read("SKYHOL.DAT").size(), 2 * players::recordSize);
            EXPECT_TRUE(mail.starts_with(before) && mail.size() > before.size()) << mail;
        }
    }
    if (!unmade.empty()) {
        if (testing::inContinuousIntegration()) {
            FAIL() << "only root can plant another user's link:" << unmade;
        }
        GTEST_SKIP() << "only root can plant another user's link:" << unmade;
    }
}
// With debug on, the node shut down in each listing of the start-up: the
// lost carrier's line names the caller even before the drop file was read.
TEST(StartUp, AShutdownInADebugListingIsALossOfCarrierNamingTheCaller) {
    const struct {
        const char* listing;
        std::int64_t atMs;
    } cases[] = {{"SKYHOL.DEF's lines", 2'000}, {"INFO.1's lines", 5'000}, {"the search", 9'500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listing);
        Configuration def;
        def.lines[6] = "YES";
        Node node;
        node.writeStandardFiles(def);
        node.visit.console.closeAt(c.atMs);
        EXPECT_EQ(node.run(), 0);
        EXPECT_TRUE(
            node.dir.read("NODE1.LOG").starts_with("LOSS OF CARRIER...NODE:1 -> User : JOHN SMITH / "))
            << node.dir.read("NODE1.LOG");
        EXPECT_EQ(node.dir.read("INFO.1"), DropFile{}.text());
    }
}

}  // namespace
}  // namespace sky::frame
