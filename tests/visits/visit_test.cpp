// Whole visits, in-process: what the caller receives, what the node keeps.
#include "doubles/visit.hpp"

#include <gtest/gtest.h>

#include "doubles/node.hpp"

namespace sky {
namespace {

using testing::Configuration;
using testing::DropFile;
using testing::NodeDirectory;
using testing::Visit;

// The expected texts are put together from these raw sequences, so comparing them checks each
// colour change as well as the words: M + "I" is the bytes ESC [1;35;40m and then I.
const std::string esc = "\x1b";
const std::string G = esc + "[1;32;40m";  // light green
const std::string g = esc + "[0;32;40m";  // green
const std::string M = esc + "[1;35;40m";  // light magenta
const std::string m = esc + "[0;35;40m";  // magenta
const std::string R = esc + "[1;31;40m";  // light red
const std::string W = esc + "[1;37;40m";  // bright white
const std::string crlf = "\r\n";

// Builds the menu byte for byte, including colour codes that repeat the colour already set. The
// flag adds the S line and changes nothing else, so both kinds of caller share one expected text.
std::string mainMenu(bool sysop) {
    std::string menu = G + crlf + m + "OTHER PLACES " + G + "...................." + crlf + G +
                       "You have entered a place where " + g + "TIME " + G + "and " + g + "SPACE " + G +
                       "are one....." + crlf + G + "Many " + g + "SECRET PLACES " + G + "and " + g +
                       "THINGS " + G + "exist in " + g + "SKY HOLLOW" + G + "!" + crlf + G +
                       "You are limited only by your imagination." + g + crlf + G +
                       "A sign post up ahead shows :   " + g + "SKY HOLLOW " + G + "5 " + g + "KILOMETERS" +
                       G + "......" + crlf + G + crlf + G + "You notice a large " + g + "OAK " + G +
                       "tree with some very " + g + "OLD LOOKING " + G + "carvings on it." + crlf + G +
                       "It reads : " + crlf + G + crlf + G + std::string(33, 'X') + crlf + G + crlf;
    // The carving: 67 characters of alternating "-=" ending in "-".
    std::string carving;
    // The count is odd, so the run starts and ends with "-": i = 0 and i = 66 are both even,
    // giving 34 dashes and 33 equals signs.
    for (int i = 0; i < 67; ++i) {
        carving += (i % 2 == 0) ? '-' : '=';
    }
    // The 33 X's mark the place of the carving and are the one such run in the text. If the marker
    // and this search disagreed, find would give npos and replace would throw.
    menu.replace(menu.find(std::string(33, 'X')), 33, carving);
    menu += g + "[" + M + "I" + g + "]nfo on " + G + "SKY HOLLOW" + crlf;
    menu += g + "[" + M + "J" + g + "]ourney to " + G + "SKY HOLLOW" + crlf;
    menu += g + "[" + M + "V" + g + "]" + g + "ist with the " + G + "HIGH CHANCELLOR" + crlf;
    menu += g + "[" + M + "R" + g + "]" + g + "eturn to " + G + "OLD WORLD" + crlf;
    if (sysop) {
        menu += g + "[" + M + "S" + g + "]" + g + "ySop Menu " + M + "* " + R + "SysOp FEATURE ON" + crlf;
    }
    menu += g + crlf + m + "OTHER WORLDS ";
    // The prompt offers S to everyone, even when the S line above is left out.
    menu += esc + "[1;30;40m(I,J,V,S,R) " + crlf;
    return menu;
}

// Begins with its own colour and form feed, so it can be joined straight onto a menu or a message,
// as the tests below do.
const std::string farewell =
    G + "\f" + W + crlf + G + "You start to follow the long path back to the " + g + "REALM" + crlf + G +
    crlf + g + "On leaving, you notice someone has carved something else in the OAK tree." + crlf + G +
    "It reads : " + crlf + G + crlf + W + "Y'ALL COME BACK SOON NOW!......" + crlf + G + crlf;

// Each test gets a fresh fixture, adjusts drop and config, schedules keys and events by the
// visit's clock, and then calls run().
struct VisitTest : ::testing::Test {
    NodeDirectory dir;
    Visit visit;
    DropFile drop;
    Configuration config;

    void SetUp() override { dir.write("INTRO1.ANS", "intro"); }
    // Call this after all edits, since drop and config go to disk here as they stand. The visit
    // works on the files, so drop still holds the original text to compare with afterwards.
    int run() {
        dir.write("INFO.1", drop.text());
        dir.write("SKYHOL.DEF", config.text());
        // The configured directory is joined to the file name as it is, so any separator has to be
        // part of that line.
        dir.write(config.lines[1] + "SKYHOL.DAT", testing::playerFile({testing::knownCaller()}));
        return visit.run("1");
    }
    // The MORE prompt of INTRO1 opens about a second in.
    void type(std::int64_t at, const std::string& keys) { visit.line.arrive(at, keys); }
};

// The prompt is placed at row 22, column 1. The yellow code is followed at once by green and
// colours nothing, but it is among the bytes sent.
const std::string intro = "intro" + esc + "[22;1H" + esc + "[1;33;40m" + g + "<" + W + " MORE " + g + ">" + W;

TEST_F(VisitTest, MenuThenReturnSendsExactlyTheMenuAndTheFarewell) {
    type(3000, " ");
    type(6000, "r");
    EXPECT_EQ(run(), 0);
    // Equality over the whole transcript also shows that nothing else was sent between or after
    // these parts.
    EXPECT_EQ(visit.line.sent(), intro + W + crlf + mainMenu(false) + farewell);
    EXPECT_TRUE(visit.line.closed());
}

TEST_F(VisitTest, TheSysopSeesHisLineAndHisMenu) {
    // With this name in the drop file the caller is taken for the sysop; the default caller, JOHN
    // SMITH, is not.
    drop.lines[6] = "JANE";
    drop.lines[7] = "DOE";
    type(3000, " ");
    type(6000, "S");
    type(9000, "5");
    type(12000, "R");
    run();
    const std::string sent = visit.line.sent();
    const std::string Y = esc + "[1;33;40m";
    const std::string C = esc + "[1;36;40m";
    const std::string sysopMenu = R + crlf + R + "SYSOP IS ON" + crlf + M + "ENTERING EXTRA FEATURES" + crlf +
                                  W + crlf + G + "S" + g + "ySop " + G + "O" + g + "ptions" + crlf + crlf +
                                  Y + "[" + C + "1" + Y + "] " + W + "Screen " + M + "TEST " + G + "1" +
                                  crlf + Y + "[" + C + "2" + Y + "] " + W + "Screen " + M + "TEST " + G +
                                  "2" + crlf + Y + "[" + C + "3" + Y + "] " + W + "Color Codes  " + crlf + Y +
                                  "[" + C + "4" + Y + "] " + W + "Your STATS" + crlf + Y + "[" + C + "5" + Y +
                                  "] " + esc + "[1;30;40m" + "Not Used Yet " + crlf + crlf;
    EXPECT_NE(sent.find(mainMenu(true)), std::string::npos);
    EXPECT_NE(sent.find(sysopMenu), std::string::npos);
    EXPECT_NE(sent.find(G + "(1,2,3,4,5) " + crlf + W + crlf), std::string::npos);
    // Back at the main menu after "5", then the farewell.
    EXPECT_EQ(sent.rfind(mainMenu(true) + farewell), sent.size() - (mainMenu(true) + farewell).size());
}

TEST_F(VisitTest, OthersAskingForTheSysopMenuGetTheMenuAgain) {
    type(3000, " ");
    type(6000, "s");
    type(9000, "r");
    run();
    // Two menus back to back: the refused S brings no message of its own.
    EXPECT_EQ(visit.line.sent(), intro + W + crlf + mainMenu(false) + mainMenu(false) + farewell);
}

TEST_F(VisitTest, ReturnWritesTheDropFileBackAndLogsTheExit) {
    drop.lines[4] = " 30";
    type(3000, " ");
    type(6000, "R");
    run();
    // A copy with one line changed, so the comparison also proves that the exit keeps all other
    // lines as they were.
    DropFile expected = drop;
    // The status line has the minutes by now, written back without the blank.
    expected.lines[4] = "28";
    EXPECT_EQ(dir.read("INFO.1"), expected.text());
    const std::string log = dir.read("NODE1.LOG");
    // The last digit of the seconds is left off, so the exit may fall anywhere from 10:00:00 to
    // 10:00:09.
    EXPECT_NE(log.find("     USER : JOHN SMITH exited SKYHOLLOW IGM on 01-19-1996\r\n     TIME : 10:00:0"),
              std::string::npos);
    EXPECT_NE(log.find(" TIMELEFT :  28\r\n\r\n" + std::string(73, '-') + "\r\n\r\n"), std::string::npos);
}

TEST_F(VisitTest, CarrierLossEndsWithItsLineAndSavesNothing) {
    type(3000, " ");
    // By now MORE has been answered, so the loss finds the caller at the main menu with no key
    // pending.
    visit.line.dropCarrierAt(8000);
    EXPECT_EQ(run(), 0);
    // Unlike a normal return, the minutes used are not written back.
    EXPECT_EQ(dir.read("INFO.1"), drop.text());
    const std::string log = dir.read("NODE1.LOG");
    EXPECT_NE(log.find("LOSS OF CARRIER...NODE:1 -> User : JOHN SMITH / 01-19-1996 at 10:00:08\r\n"),
              std::string::npos);
    EXPECT_EQ(log.find("exited"), std::string::npos);
    EXPECT_TRUE(visit.line.closed());
    // The loss comes at 8000, which leaves less than two seconds for the notice and the end.
    EXPECT_LT(visit.clock.elapsed(), 10'000);  // a second's notice, no more
    // The sysop's notice, inside the text window above the status lines.
    const terminal::Screen& shown = visit.console.shown();
    const std::string notice = std::string(18, ' ') + ">>>>   Loss of Carrier has been detected   <<<<";
    EXPECT_EQ(shown.rowText(4).substr(0, notice.size()), notice);
    // Columns count from 1: after 18 blanks the notice starts in column 19, and after 32 the
    // second text starts in column 33.
    EXPECT_EQ(shown.cell(4, 19).attr, terminal::attribute(13, 0));
    const std::string returning = std::string(32, ' ') + "Returning to LORD.....";
    EXPECT_EQ(shown.rowText(6).substr(0, returning.size()), returning);
    EXPECT_EQ(shown.cell(6, 33).attr, terminal::attribute(15, 0));
    EXPECT_NE(shown.rowText(24).find("TimeLeft:"), std::string::npos);
    // The notice belongs to the sysop's screen and is not sent down the line.
    EXPECT_EQ(visit.line.sent().find("Loss of Carrier"), std::string::npos);
}

TEST_F(VisitTest, TheNodeShuttingDownEndsTheVisitLikeCarrierLoss) {
    // "0" here makes the logon local, so the console closing is what ends the visit, not the line.
    drop.lines[8] = "0";
    visit.console.closeAt(5000);
    run();
    EXPECT_EQ(dir.read("INFO.1"), drop.text());
    EXPECT_NE(dir.read("NODE1.LOG").find("LOSS OF CARRIER...NODE:1"), std::string::npos);
}

TEST_F(VisitTest, CarrierLossInALocalLogonIsNotWatched) {
    drop.lines[8] = "0";
    // Dropped before the first key, yet the visit goes on to a normal exit, because a local logon
    // does not watch the line.
    visit.line.dropCarrierAt(2000);
    // A local caller types at the console, and for the same reason the line receives nothing.
    visit.console.pressByte(3000, ' ');
    visit.console.pressByte(6000, 'R');
    run();
    EXPECT_EQ(visit.line.sent(), "");
    EXPECT_NE(dir.read("NODE1.LOG").find("exited"), std::string::npos);
}

TEST_F(VisitTest, F10DuringTheExitStartsNoSecondExit) {
    type(3000, " ");
    type(6000, "R");
    // One F10 arrives together with the R and another half a second later, covering both the start
    // of the exit and its course.
    visit.console.press(6000, {terminal::KeyKind::F10, 0});
    visit.console.press(6500, {terminal::KeyKind::F10, 0});
    run();
    const std::string sent = visit.line.sent();
    // Equal first and last positions mean there is no second copy; the log is checked the same
    // way.
    EXPECT_EQ(sent.find(farewell), sent.rfind(farewell));
    const std::string log = dir.read("NODE1.LOG");
    EXPECT_EQ(log.find("exited"), log.rfind("exited"));
}

TEST_F(VisitTest, F1StillAddsFiveMinutesWhileTheVisitEnds) {
    type(3000, " ");
    visit.line.dropCarrierAt(8000);
    // Half a second after the loss, while the notice is still up, so the key has to be served
    // during the ending.
    visit.console.press(8500, {terminal::KeyKind::F1, 0});
    run();
    // 28 minutes were left at the loss; the sysop's view shows five more.
    EXPECT_NE(visit.console.shown().rowText(24).find("TimeLeft: 33"), std::string::npos)
        << visit.console.shown().rowText(24);
}

TEST_F(VisitTest, TheIdleMinuteAtTheMenuReturnsTheCaller) {
    // No key follows for the menu, so the idle limit has to end the visit, and it does so through
    // the ordinary exit with its log entry.
    type(3000, " ");
    run();
    EXPECT_NE(visit.line.sent().find("Wake up TURDBRAIN!\r\n" + farewell), std::string::npos);
    EXPECT_NE(dir.read("NODE1.LOG").find("exited"), std::string::npos);
}

TEST_F(VisitTest, AVisitCanLastItsFullTimeAndEndAtTheLimit) {
    drop.lines[4] = "180";
    type(3000, " ");
    // A key every 50 seconds stays inside the idle minute. The keys run on to just short of 190
    // minutes, past the 180 allowed, so the time limit is what ends the visit.
    for (std::int64_t at = 50'000; at < 190LL * 60'000; at += 50'000) {
        type(at, "x");  // not a choice: the menu is shown again
    }
    run();
    const std::string sent = visit.line.sent();
    EXPECT_NE(sent.find("*** TIME LIMIT EXCEEDED! ***\r\n" + farewell), std::string::npos);
    // Allows one minute below the full 180, while still ruling out an early end.
    EXPECT_GE(visit.clock.elapsed(), 179LL * 60'000);
}

}  // namespace
}  // namespace sky
