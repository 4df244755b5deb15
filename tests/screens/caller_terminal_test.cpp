// The emulated caller's terminal itself: the screen checks are only as good
// as its reading of CP437, the colours and the clears of a BBS terminal.
#include "screens/caller_terminal.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sky::testing {
namespace {

TEST(CallerTerminal, ColoursAsAPcShowsThem) {
    struct Case {
        const char* bytes;
        int foreground;
        int background;
    };
    const Case cases[] = {
        {"x", 7, 0},               // nothing chosen yet
        {"\x1b[0;34;40mx", 1, 0},  // ANSI blue is PC colour 1
        {"\x1b[0;33;40mx", 6, 0},  // ANSI yellow without bold is brown
        {"\x1b[1;30;40mx", 8, 0},  // bold black is dark grey
        {"\x1b[1;33mx", 14, 0},    // bold after the colour, too
        {"\x1b[1mx", 15, 0},       // bold on the default colour
        {"\x1b[0;31;47mx", 4, 7},  // red on grey
        {"\x1b[1;35;40m\x1b[0mx", 7, 0},
    };
    for (const Case& c : cases) {
        CallerTerminal terminal;
        terminal.feed(c.bytes);
        const TerminalCell cell = terminal.cell(1, 1);
        EXPECT_EQ(cell.glyph, U'x') << c.bytes + 1;
        EXPECT_EQ(cell.foreground, c.foreground) << c.bytes + 1;
        EXPECT_EQ(cell.background, c.background) << c.bytes + 1;
    }
}

TEST(CallerTerminal, BytesAreCp437AndControlsStayControls) {
    CallerTerminal terminal;
    terminal.feed("\xB0\xB1\xB2\xDB \x82t\x82\r\nab\bc\x07");
    EXPECT_EQ(terminal.rowText(1), "░▒▓█ été");
    EXPECT_EQ(terminal.rowText(2), "ac");
    EXPECT_EQ(terminal.cursorRow(), 2);
    EXPECT_EQ(terminal.cursorColumn(), 3);
}

TEST(CallerTerminal, FormFeedAndClearHomeTheCursorAndSplitSequencesHold) {
    for (const std::string clear : {"\x0c", "\x1b[2J"}) {
        CallerTerminal terminal;
        terminal.feed("\r\n\r\nold text");
        terminal.feed(clear);
        terminal.feed("new");
        EXPECT_EQ(terminal.rowText(1), "new") << clear.size();
        EXPECT_EQ(terminal.rowText(3), "") << clear.size();
    }
    CallerTerminal terminal;
    terminal.feed("\x1b[1;3");
    terminal.feed("6mA\x1b");
    terminal.feed("[5;10HB");
    EXPECT_EQ(terminal.cell(1, 1).foreground, 11);
    EXPECT_EQ(terminal.cell(5, 10).glyph, U'B');
}

TEST(CallerTerminal, TheDumpShowsGlyphsAndColoursOfEveryRow) {
    CallerTerminal terminal;
    terminal.feed("\x1b[1;32;40mA \x1b[0;35;44mB");
    const std::string dump = terminal.dump();
    const std::string first = dump.substr(0, dump.find('\n'));
    EXPECT_EQ(first, "A B" + std::string(77, ' ') + "|A." + "5" + std::string(77, '.') + "|00" + "1" +
                         std::string(77, '0'));
    EXPECT_TRUE(dump.ends_with("cursor 1,4\n"));
}

}  // namespace
}  // namespace sky::testing
