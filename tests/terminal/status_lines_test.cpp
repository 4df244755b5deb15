#include "terminal/status_lines.hpp"

#include <gtest/gtest.h>

#include "base/endings.hpp"
#include "doubles/test_terminal.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"

namespace sky::terminal {
namespace {

using testing::TestTerminal;

// A status row as the sysop sees it: texts placed over 80 blanks.
std::string row(std::initializer_list<std::pair<int, std::string_view>> placed) {
    // Columns count from 1, string positions from 0. Pieces are placed in order and a later one
    // covers an earlier: "[JOHN" at 7 takes the last space of "User: " at 2. A piece must end by
    // column 80, or the row grows longer.
    std::string text(80, ' ');
    for (const auto& [column, piece] : placed) {
        text.replace(static_cast<std::size_t>(column - 1), piece.size(), piece);
    }
    return text;
}

TEST(StatusLines, LayOutBothRowsInBlackOnWhite) {
    TestTerminal t;
    t.term.portBaudText = "38400";
    t.term.callerName = "JOHN SMITH";
    t.term.nodeNumber = 3;
    drawStatusLines(t.term);
    EXPECT_EQ(t.term.screen.rowText(24), row({{2, "Baud:"},
                                              {7, "(38400)"},
                                              {18, "COM#:"},
                                              {23, " 1 "},
                                              {28, "SKYHOLLOW IGM DOOR  v 0.57 "},
                                              {64, "TimeLeft:"},
                                              {73, " 29 "}}));
    EXPECT_EQ(t.term.screen.rowText(25), row({{2, "User: "},
                                              {7, "[JOHN SMITH**********]"},
                                              {32, "Node#:"},
                                              {38, " 3"},
                                              {43, "[F1]=TimeUp"},
                                              {56, "[F2]=TimeDn"},
                                              {70, "[F10]=BBS"}}));
    for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(t.term.screen.cell(24, column).attr, attribute(0, 15)) << column;
        ASSERT_EQ(t.term.screen.cell(25, column).attr, attribute(0, 15)) << column;
    }
    EXPECT_EQ(t.term.timeLeftText, " 29");
    EXPECT_FALSE(t.term.screen.cursorVisible());
    EXPECT_EQ(t.term.screen.windowTop(), 2);
    EXPECT_EQ(t.term.screen.windowBottom(), 23);
    EXPECT_EQ(t.term.screen.cursorRow(), 2);
    EXPECT_EQ(t.term.screen.colour(), attribute(15, 0));
    EXPECT_EQ(t.line.sent(), "");
}

TEST(StatusLines, ALongNameCoversTheStarsAndTheBracket) {
    TestTerminal t;
    t.term.callerName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";  // 30 characters
    drawStatusLines(t.term);
    EXPECT_EQ(t.term.screen.rowText(25).substr(0, 43), " User:[ABCDEFGHIJKLMNOPQRSTUVWXNode#: 0   [");
}

TEST(StatusLines, TheTitleIsCentredByItsLength) {
    TestTerminal t;
    t.term.programVersion = "v 0.5 ";  // one shorter: half a column further right
    drawStatusLines(t.term);
    EXPECT_EQ(t.term.screen.rowText(24).substr(28, 26), "SKYHOLLOW IGM DOOR  v 0.5 ");
    t.term.programTitle = "X";
    drawStatusLines(t.term);
    EXPECT_EQ(t.term.screen.rowText(24).substr(36, 9), "X  v 0.5 ");
}

TEST(StatusLines, ClearTheTextWindowButKeepTheRowsAbove) {
    TestTerminal t;
    t.term.screen.setWindow(2, 23);
    t.term.screen.locate(1, 1);
    t.term.screen.write("top");
    t.term.screen.locate(10, 1);
    t.term.screen.write("middle");
    drawStatusLines(t.term);
    EXPECT_EQ(t.term.screen.rowText(1).substr(0, 3), "top");
    drawStatusLines(t.term);
    EXPECT_EQ(t.term.screen.rowText(10), std::string(80, ' '));
    t.term.screen.write("x");
    drawStatusLines(t.term);
    EXPECT_EQ(t.term.screen.rowText(2), std::string(80, ' '));
}

void waitForKey(TestTerminal& t) {
    t.line.arrive(10'000, "k");
    readInput(t.term, {.maxKeys = 1, .idleMinutes = 5, .colour = 15});
}

TEST(SysopKeys, F1AndF2MoveTheTimeByFiveMinutesAtOnce) {
    TestTerminal t;
    drawStatusLines(t.term);
    t.console.press(2000, {KeyKind::F1, 0});
    waitForKey(t);
    EXPECT_EQ(t.term.sessionEnd, 10 * 3600 + 34 * 60);
    EXPECT_EQ(t.term.timeLeftText, " 33");
    EXPECT_EQ(t.term.screen.rowText(24).substr(72, 4), " 33 ");
    EXPECT_EQ(t.term.inputText, "k");

    t.console.press(12'000, {KeyKind::F2, 0});
    t.line.arrive(20'000, "m");
    readInput(t.term, {.maxKeys = 1, .idleMinutes = 5, .colour = 15});
    EXPECT_EQ(t.term.timeLeftText, " 28");
    EXPECT_EQ(t.term.inputText, "m");
}

TEST(SysopKeys, F2WithLessThanFiveMinutesLeftWarnsZeroThenEndsTheVisit) {
    TestTerminal t;
    t.term.sessionEnd = 10 * 3600 + 120;
    t.console.press(1000, {KeyKind::F2, 0});
    EXPECT_THROW(waitForKey(t), ReturnRequested);
    const std::string sent = t.line.sent();
    const auto warning = sent.find("** You have  0 minutes remaining! **");
    const auto notice = sent.find("\a\x1b[1;31;40m*** TIME LIMIT EXCEEDED! ***\r\n");
    ASSERT_NE(warning, std::string::npos);
    ASSERT_NE(notice, std::string::npos);
    EXPECT_LT(warning, notice);
}

TEST(SysopKeys, F10EndsTheVisitDuringAPromptAndDuringOutput) {
    TestTerminal prompt;
    prompt.console.press(3000, {KeyKind::F10, 0});
    EXPECT_THROW(waitForKey(prompt), ReturnRequested);
    EXPECT_EQ(prompt.term.inputText, "");

    TestTerminal output;
    output.console.pressAtLook(6, {KeyKind::F10, 0});
    EXPECT_THROW(printCoded(output.term, "abcdefghijklmnop"), ReturnRequested);
    EXPECT_LT(output.line.sent().size(), 16U);
    EXPECT_GT(output.line.sent().size(), 0U);
}

TEST(SysopKeys, F1DuringOutputLetsTheTextGoOn) {
    TestTerminal t;
    t.console.pressAtLook(4, {KeyKind::F1, 0});
    printCoded(t.term, "abcdefgh");
    EXPECT_EQ(t.line.sent(), "abcdefgh\r\n");
    EXPECT_EQ(t.term.timeLeftText, " 34");
}

TEST(SysopKeys, NeverReachTheInputAndAreIgnoredBeforeTheyAreArmed) {
    TestTerminal t;
    t.term.sysopKeysArmed = false;
    t.console.press(1000, {KeyKind::F10, 0});
    t.console.press(2000, {KeyKind::F1, 0});
    waitForKey(t);
    EXPECT_EQ(t.term.inputText, "k");
    EXPECT_EQ(t.term.sessionEnd, 10 * 3600 + 29 * 60);
}

TEST(CarrierWatch, LossEndsAPromptAndTheNodeShuttingDownToo) {
    TestTerminal lost;
    lost.line.dropCarrierAt(5000);
    EXPECT_THROW(waitForKey(lost), CarrierLost);

    TestTerminal shutdown;
    shutdown.console.closeAt(5000);
    EXPECT_THROW(waitForKey(shutdown), CarrierLost);
}

TEST(CarrierWatch, OffMeansTheLineGoingDeadIsIgnored) {
    TestTerminal t;
    t.term.kit.setCarrierWatch(CarrierWatch::Off);
    t.line.dropCarrierAt(1000);
    t.console.pressByte(5000, 'x');
    readInput(t.term, {.maxKeys = 1, .idleMinutes = 1, .colour = 15});
    EXPECT_EQ(t.term.inputText, "x");
}

}  // namespace
}  // namespace sky::terminal
