// The real program, started as a BBS starts a door: the caller on standard
// input and output, no controlling terminal.
#include "end_to_end/door_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "doubles/visit.hpp"
#include "platform/descriptors.hpp"

namespace sky::testing {
namespace {

// Has to stand before the two prompts, which are built from it: constants in one file are
// initialised in the order they are written.
const std::string esc = "\x1b";
const std::string menuPrompt = esc + "[1;30;40m(I,J,V,S,R) \r\n";
const std::string morePrompt = " MORE " + esc + "[0;32;40m>" + esc + "[1;37;40m";

// Gives each test a fresh directory holding a drop file for node 1, a configuration and an
// introduction. `drop` keeps the text that was written, so a test can change a line and write it
// again, or compare the file afterwards.
struct DoorProcessTest : ::testing::Test {
    NodeDirectory dir;
    DropFile drop;
    void SetUp() override {
        drop.lines[11] = "FOSSIL";
        dir.write("INFO.1", drop.text());
        dir.write("SKYHOL.DEF", Configuration{}.text());
        dir.write("INTRO1.ANS", "\x1b[2JHELLO\r\n");
    }
    // DoorProcess cannot be copied; returning it directly builds it in the caller's variable, so
    // there is one owner of the child and its descriptors.
    DoorProcess start(std::vector<std::string> arguments = {"1"}, const StartAs& how = {}) {
        return DoorProcess(SKY_DOOR_PROGRAM, arguments, dir.path(), how);
    }
};

// Texts and sequences only the sysop's view carries.
bool showsLocalView(const std::string& output) {
    // The last entry is a clear screen followed at once by another escape. The test's own
    // introduction clears the screen too, but goes on with HELLO, so it does not match.
    for (const char* local : {"Last Compiled", "OPENING COMPORT", "TimeLeft:", "\x1b[?25l", "\x1b[2J\x1b"}) {
        if (output.find(local) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Covers two starts that are refused and one full visit. Node 2 is refused because the directory
// holds INFO.1 alone; the visit stands last because an orderly exit rewrites that file.
TEST_F(DoorProcessTest, ACallerOnAPseudoTerminalGetsNotOneByteOfTheLocalView) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool visit;
    } cases[] = {
        {"no node number", {}, false},
        {"no drop file", {"2"}, false},
        {"orderly exit", {"1"}, true},
    };
    for (const auto& c : cases) {
        StartAs how;
        how.pseudoTerminal = true;
        // Set here so that a SKYHOL_CONSOLE in the tester's own environment cannot change the
        // result.
        how.environment = {"SKYHOL_CONSOLE="};
        DoorProcess door = start(c.arguments, how);
        if (c.visit) {
            ASSERT_TRUE(door.waitFor(morePrompt)) << c.name;
            door.type(" ");
            ASSERT_TRUE(door.waitFor(menuPrompt)) << c.name;
            door.type("R");
        }
        EXPECT_EQ(door.wait(), 0) << c.name;
        if (c.visit) {
            EXPECT_NE(door.output().find("Y'ALL COME BACK SOON NOW!"), std::string::npos) << c.name;
            EXPECT_FALSE(showsLocalView(door.output())) << c.name;
        } else {
            // Even the refusal must not reach the caller, so the whole output is compared and not
            // searched for known texts.
            EXPECT_EQ(door.output(), "") << c.name;
        }
    }
}

TEST_F(DoorProcessTest, LocalLogonDrawsTheViewFromTheBannerOnAndTakesF10AtStartUp) {
    // The ninth line is changed from 1 to 0, and the file has to be written again before the door
    // starts and reads it.
    drop.lines[8] = "0";
    dir.write("INFO.1", drop.text());
    StartAs how;
    how.pseudoTerminal = true;
    DoorProcess door = start({"1"}, how);
    ASSERT_TRUE(door.waitFor("Last Compiled"));
    // The start-up's one-second wait before the line opens: F10 is live.
    ASSERT_TRUE(door.waitFor("OPENING COMPORT"));
    // The sequence a terminal sends for F10. It is typed during start-up, before any prompt of the
    // visit has been waited for, and must still lead to the normal farewell and log entry.
    door.type("\x1b[21~");
    EXPECT_EQ(door.wait(), 0);
    EXPECT_NE(door.output().find("Y'ALL COME BACK SOON NOW!"), std::string::npos);
    EXPECT_NE(dir.read("NODE1.LOG").find(" exited SKYHOLLOW IGM on "), std::string::npos);
}

TEST_F(DoorProcessTest, TheSysopCanSendTheViewToATerminalOfHisChoosing) {
    platform::testing::Pty sysop;
    ASSERT_GE(sysop.slave.get(), 0);
    std::string seen;
    std::atomic<bool> done{false};
    // The sysop's terminal is read on a thread of its own while the test talks to the caller's
    // side, so that the view is drained as the door draws it.
    std::thread reader([&] {
        // Bounded: the door ends within the test's own waits.
        for (int idle = 0; !done && idle < 400; ++idle) {
            const std::string got = platform::testing::readNow(sysop.master.get());
            seen += got;
            if (got.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    });
    StartAs how;
    how.environment = {"SKYHOL_CONSOLE=" + sysop.path};
    DoorProcess door = start({"1"}, how);
    ASSERT_TRUE(door.waitFor(morePrompt));
    door.type(" ");
    ASSERT_TRUE(door.waitFor(menuPrompt));
    door.type("R");
    EXPECT_EQ(door.wait(), 0);
    done = true;
    // `seen` belongs to the reader until this join; from here on the test may use it without a
    // lock.
    reader.join();
    seen += platform::testing::readNow(sysop.master.get());  // the last frame, drawn as the door ended
    // Checks both directions: the view is missing from the caller's output and present on the
    // sysop's terminal.
    EXPECT_FALSE(showsLocalView(door.output()));
    EXPECT_NE(seen.find("Last Compiled"), std::string::npos);
    EXPECT_NE(seen.find("TimeLeft:"), std::string::npos);
}

// SIGTERM is pending before the program's first instruction, so this covers an ending that comes
// earlier than door.signal() could deliver one. Status 0 and no MORE prompt show that the visit
// was given up in order and not killed, which would give 143.
TEST_F(DoorProcessTest, AnEndingAskedForBeforeTheDoorIsReadyStillGivesStatusZero) {
    StartAs how;
    how.terminationPending = true;
    DoorProcess door = start({"1"}, how);
    EXPECT_EQ(door.wait(), 0);
    EXPECT_EQ(door.output().find(morePrompt), std::string::npos);
}

// Follows one orderly visit from the introduction to the farewell, then checks the files it
// leaves: the drop file with the time used up and the log with its closing entry.
TEST_F(DoorProcessTest, AVisitOverStandardInputAndOutput) {
    DoorProcess door = start();
    ASSERT_TRUE(door.waitFor(morePrompt));
    // The introduction must be the very first thing sent: 4 bytes of clear screen, 5 of HELLO and
    // 2 of line end make the 11 compared.
    EXPECT_EQ(door.output().substr(0, 11), "\x1b[2JHELLO\r\n");
    door.type(" ");
    ASSERT_TRUE(door.waitFor(menuPrompt));
    EXPECT_NE(door.output().find(esc + "[0;35;40mOTHER PLACES " + esc + "[1;32;40m....................\r\n"),
              std::string::npos);
    door.type("R");
    EXPECT_EQ(door.wait(), 0);
    EXPECT_NE(door.output().find("Y'ALL COME BACK SOON NOW!......\r\n"), std::string::npos);
    // Only what the caller is meant to see: the local view went nowhere.
    EXPECT_EQ(door.output().find("SKYHOL.DEF"), std::string::npos);

    // Thirty minutes less the one held back, and the start-up's seconds.
    DropFile back = drop;
    back.lines[4] = "28";
    DropFile slower = drop;
    slower.lines[4] = "27";
    const std::string written = dir.read("INFO.1");
    // Comparing the whole text also proves that the other thirteen lines come back as they were.
    // Two values are accepted because a slow machine may use up one minute more.
    EXPECT_TRUE(written == back.text() || written == slower.text()) << written;
    const std::string log = dir.read("NODE1.LOG");
    EXPECT_NE(log.find("USER BAUD : FOSSIL ACTIVE\r\n"), std::string::npos);
    EXPECT_NE(log.find("     USER : JOHN SMITH exited SKYHOLLOW IGM on "), std::string::npos);
}

// The program as a wrapper or a sysop starts it for a UTF-8 caller: the
// option after the node number, or the environment, the option first.
TEST_F(DoorProcessTest, TheLineCarriesUtf8AsTheOptionOrElseTheEnvironmentSays) {
    // In code page 437 these two bytes are the full block and the light shade, which are U+2588
    // and U+2591 in Unicode. An introduction of plain ASCII would look the same in both character
    // sets and prove nothing.
    dir.write("INTRO1.ANS", "\xdb\xb0HELLO\r\n");
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string intro;
    } cases[] = {
        {{"1"}, {}, "\xdb\xb0HELLO\r\n"},
        {{"1", "--utf8"}, {}, "\u2588\u2591HELLO\r\n"},
        {{"1"}, {"SKYHOL_CHARSET=utf8"}, "\u2588\u2591HELLO\r\n"},
        {{"1", "--cp437"}, {"SKYHOL_CHARSET=utf8"}, "\xdb\xb0HELLO\r\n"},
    };
    // The last case sets the option against the environment, and the option has to win.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back() + (c.environment.empty() ? "" : " " + c.environment.front()));
        DoorProcess door = start(c.arguments, {.environment = c.environment});
        ASSERT_TRUE(door.waitFor(morePrompt));
        // rfind with position 0 tries a match at the start alone, so this means "begins with".
        EXPECT_EQ(door.output().rfind(c.intro, 0), 0u) << door.output();
    }
}

// Closing the pipe to the door gives it an end of file on standard input, while its output can
// still be read. This must count as a lost line and not as an orderly exit.
TEST_F(DoorProcessTest, ClosingTheCallersSideIsLossOfCarrier) {
    DoorProcess door = start();
    ASSERT_TRUE(door.waitFor(morePrompt));
    door.type(" ");
    ASSERT_TRUE(door.waitFor(menuPrompt));
    door.hangUp();
    EXPECT_EQ(door.wait(), 0);
    // After a loss the drop file is byte for byte what the test wrote, unlike the orderly exit,
    // which writes back the minutes left.
    EXPECT_EQ(dir.read("INFO.1"), drop.text());
    const std::string log = dir.read("NODE1.LOG");
    EXPECT_NE(log.find("LOSS OF CARRIER...NODE:1 -> User : JOHN SMITH / "), std::string::npos);
    EXPECT_EQ(log.find("exited"), std::string::npos);
}

// Found by the read of what he typed or by a send that fails, the loss ends
// the visit as soon as when he typed nothing, not at the next thing due.
TEST_F(DoorProcessTest, ACallerWhoTypedAtStartUpAndHungUpIsLetGoAtOnce) {
    DoorProcess door = start();
    door.type("x");
    // Both pipes are closed. The typed x stays readable in its pipe and the end of file comes
    // after it, while sending to the caller fails.
    door.hangUp(true);
    EXPECT_EQ(door.wait(), 0);
    EXPECT_NE(dir.read("NODE1.LOG").find("LOSS OF CARRIER...NODE:1"), std::string::npos);
}

TEST_F(DoorProcessTest, TheBbsShuttingTheNodeDownEndsTheVisitTheSameWay) {
    DoorProcess door = start();
    // Waiting for the prompt makes sure that the signal arrives during the visit and not during
    // start-up, which has its own test.
    ASSERT_TRUE(door.waitFor(morePrompt));
    door.signal(SIGTERM);
    EXPECT_EQ(door.wait(), 0);
    EXPECT_EQ(dir.read("INFO.1"), drop.text());
    EXPECT_NE(dir.read("NODE1.LOG").find("LOSS OF CARRIER...NODE:1"), std::string::npos);
}

// The program gets its own name and no further argument. It must end with status 0, send nothing
// and create no log for node 1.
TEST_F(DoorProcessTest, AnEmptyCommandLineIsRefusedQuietly) {
    DoorProcess door = start({});
    EXPECT_EQ(door.wait(), 0);
    EXPECT_EQ(door.output(), "");
    EXPECT_FALSE(dir.exists("NODE1.LOG"));
}

}  // namespace
}  // namespace sky::testing
