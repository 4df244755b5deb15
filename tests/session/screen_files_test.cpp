#include "session/screen_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/endings.hpp"
#include "doubles/visit.hpp"

namespace sky::session {
namespace {

using terminal::attribute;
using testing::NodeDirectory;
using testing::TestSession;

const std::string esc = "\x1b";
// The yellow sequence after the cursor move carries no text of its own, yet it is part of the
// exact bytes expected.
const std::string morePromptBytes = esc + "[22;1H" + esc + "[1;33;40m" + esc + "[0;32;40m<" + esc +
                                    "[1;37;40m MORE " + esc + "[0;32;40m>" + esc + "[1;37;40m";
const std::string afterKey = esc + "[1;37;40m\r\n";

// 26 does not divide 1024, so the second chunk starts at 'K' (1024 % 26 = 10) and a lost, repeated
// or swapped chunk changes the result.
std::string pattern(std::size_t length) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>('A' + i % 26);
    }
    return bytes;
}

struct ScreenFileTest : ::testing::Test {
    NodeDirectory dir;
    TestSession t;
    // Scheduled after the prompt appears; a key already waiting when a read starts would be
    // discarded.
    void SetUp() override { t.line.arrive(5000, " "); }
};

TEST_F(ScreenFileTest, SendsTheFileInChunksOf1024ThenTheMorePrompt) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> chunks;
    };
    // 2500 bytes split as 1024 + 1024 + 452, 2048 is an exact multiple, and 7 stays below one
    // chunk.
    const Case cases[] = {{2 * 1024 + 452, {1024, 1024, 452}}, {2048, {1024, 1024}}, {7, {7}}};
    for (const Case& c : cases) {
        TestSession visit;
        visit.line.arrive(5000, " ");
        const std::string bytes = pattern(c.length);
        dir.write("INTRO1.ANS", bytes);
        sendScreen(visit.s, "INTRO1");
        EXPECT_EQ(visit.line.sent(), bytes + morePromptBytes + afterKey) << c.length;
        // Only the leading sends are compared, since the prompt adds its own after the file.
        const std::vector<std::size_t> sends(visit.line.sends().begin(),
                                             visit.line.sends().begin() + static_cast<long>(c.chunks.size()));
        EXPECT_EQ(sends, c.chunks) << c.length;
        EXPECT_EQ(visit.s.inputText, "");
    }
}

TEST_F(ScreenFileTest, RendersLocallyThroughTheAnsiConsole) {
    dir.write("INTRO1.ANS", esc + "[1;31mRED" + esc + "[5;10HX");
    sendScreen(t.s, "INTRO1");
    // Cleared, one line down, then the art.
    EXPECT_EQ(t.s.screen.rowText(2).substr(0, 3), "RED");
    EXPECT_EQ(t.s.screen.cell(2, 1).attr, attribute(12, 0));
    EXPECT_EQ(t.s.screen.cell(5, 10).glyph, 'X');
}

TEST_F(ScreenFileTest, RipCallersGetTheRipFileOnly) {
    ::mkdir("art", 0755);
    dir.write("art/CHANCE.ANS", "ansi");
    t.s.ripEnabled = 1;
    t.s.setUp[door_files::SetUpLine::ScreenDirectory] = "art/";
    sendScreen(t.s, "CHANCE");
    EXPECT_EQ(t.line.sent(), "");
    EXPECT_EQ(dir.read("SYSOP.LOG"), "art/CHANCE.RIP<<--- NOT FOUND\r\n");
    EXPECT_EQ(screenPath(t.s, "X"), "art/X.RIP");
    t.s.ripEnabled = 0;
    EXPECT_EQ(screenPath(t.s, "X"), "art/X.ANS");
}

TEST_F(ScreenFileTest, AMissingFileIsLoggedEachTimeAndSendsNothing) {
    t.s.setUp[door_files::SetUpLine::GameDirectory] = "";
    sendScreen(t.s, "SCREEN1");
    sendScreen(t.s, "SCREEN1");
    EXPECT_EQ(t.line.sent(), "");
    EXPECT_EQ(dir.read("SYSOP.LOG"), "SCREEN1.ANS<<--- NOT FOUND\r\nSCREEN1.ANS<<--- NOT FOUND\r\n");
    EXPECT_FALSE(dir.exists("SCREEN1.ANS"));
    // The file check's two bells, then the beep of the screen's own report.
    EXPECT_EQ(t.console.bells(), 6);
    EXPECT_EQ(t.s.screen.rowText(25).substr(1, 5), "User:");
    EXPECT_EQ(t.s.screen.windowTop(), 2);
}

// A directory of that name is not treated as missing: opening or reading it must raise
// ProgramError before a byte goes out.
TEST_F(ScreenFileTest, FilesThatCannotBeReadEndInTheErrorTrap) {
    ::mkdir("INTRO1.ANS", 0755);
    try {
        sendScreen(t.s, "INTRO1");
        ADD_FAILURE() << "a directory was sent";
    } catch (const ProgramError& error) {
        EXPECT_NE(error.code, 0);
    }
    EXPECT_EQ(t.line.sent(), "");
}

TEST_F(ScreenFileTest, CarrierLossInTheMiddleStopsTheRest) {
    dir.write("SCREEN2.ANS", pattern(5000));
    // The drop falls 476 bytes into the second chunk, so part of a chunk is sent and no prompt
    // follows.
    t.line.dropCarrierAfterSending(1500);
    EXPECT_THROW(sendScreen(t.s, "SCREEN2"), CarrierLost);
    EXPECT_EQ(t.line.sent(), pattern(1500));
}

TEST_F(ScreenFileTest, DebugModeNamesTheFileLocallyOnly) {
    dir.write("INTRO1.ANS", "x");
    t.s.setUp[door_files::SetUpLine::Debug] = "YES";
    sendScreen(t.s, "INTRO1");
    EXPECT_EQ(t.line.sent(), "x" + morePromptBytes + afterKey);
}

}  // namespace
}  // namespace sky::session
