#include "terminal/colour_output.hpp"

#include <gtest/gtest.h>

#include "base/endings.hpp"
#include "doubles/test_terminal.hpp"
#include "terminal/input.hpp"

namespace sky::terminal {
namespace {

using testing::TestTerminal;

constexpr char esc = '\x1b';

std::string seq(std::string_view text) {
    return std::string(1, esc) + std::string(text);
}

TEST(ColourTable, MapsCodesNumbersAndSequences) {
    struct Case {
        char code;
        int colour;
        std::string_view sequence;
    };
    // Colours from 8 up use the bold form of the colour 8 lower: 10 is 8 + 2, so its sequence has
    // 1;32. The digit '0' stands for 10, not for 0.
    const Case cases[] = {{'1', 1, "[0;34;40m"},  {'7', 7, "[0;37;40m"},  {'8', 8, "[1;30;40m"},
                          {'0', 10, "[1;32;40m"}, {'@', 12, "[1;31;40m"}, {'%', 15, "[1;37;40m"}};
    for (const Case& c : cases) {
        const auto found = colourForCode(c.code);
        ASSERT_TRUE(found) << c.code;
        EXPECT_EQ(found->colour, c.colour);
        EXPECT_EQ(found->sequence, c.sequence);
        EXPECT_EQ(colourForNumber(c.colour).sequence, c.sequence);
    }
    for (const char unknown : {'^', '.', '~', 'a', '`'}) {
        EXPECT_FALSE(colourForCode(unknown)) << unknown;
    }
    // Numbers without an entry fall back to bright white; 15 is listed because it has that same
    // sequence itself.
    for (const int outside : {0, 15, 16, -1, 300}) {
        EXPECT_EQ(colourForNumber(outside).sequence, "[1;37;40m") << outside;
    }
}

struct CodedCase {
    std::string_view text;
    std::int16_t lineEnd;
    std::string remote;
};

TEST(PrintCoded, SendsTextAndSequencesByteForByte) {
    const CodedCase cases[] = {
        {"`0You decide to leave this place", 1, seq("[1;32;40m") + "You decide to leave this place\r\n"},
        {"`0He does `^NOT `0notice you!", 1,
         seq("[1;32;40m") + "He does NOT " + seq("[1;32;40m") + "notice you!\r\n"},
        {"end`", 1, "end\r\n"},
        {"`2", 0, seq("[0;32;40m")},
        {"`2`3x", 0, seq("[0;32;40m") + "`3x"},
        {"`2`0x", 0, seq("[0;32;40m") + "`0x"},
        {"", 1, "\r\n"},
        {"a", 0, "a"},
    };
    for (const CodedCase& c : cases) {
        TestTerminal t;
        printCoded(t.term, c.text, c.lineEnd != 0);
        EXPECT_EQ(t.line.sent(), c.remote) << c.text;
    }
}

TEST(PrintCoded, ShowsLocallyInTheCodedColourThenResetsToWhite) {
    TestTerminal t;
    t.term.screen.setWindow(2, 23);
    printCoded(t.term, "`0Hi");
    EXPECT_EQ(t.term.screen.cell(2, 1).glyph, 'H');
    EXPECT_EQ(t.term.screen.cell(2, 1).attr, attribute(10, 0));
    EXPECT_EQ(t.term.screen.cursorRow(), 3);
    EXPECT_EQ(t.term.screen.colour(), attribute(15, 0));
}

TEST(PrintColour, PositionsColoursAndEndsLines) {
    struct Case {
        std::string_view text;
        std::int16_t lineEnd, colour, row, column;
        std::string remote;
    };
    // Longer than any text the door shows in one piece.
    const std::string wide(300, 'w');
    const Case cases[] = {
        {"", 0, 14, 22, 1, seq("[22;1H") + seq("[1;33;40m")},
        {wide, 1, 3, 22, 1, seq("[22;1H") + seq("[0;36;40m") + wide + "\r\n"},
        {"x", 1, 0, 0, 0, seq("[1;37;40m") + "x\r\n"},
        {"x", 2, 16, 0, 0, seq("[1;37;40m") + "x\r\n"},
        {"`0", 0, 2, 5, 0, seq("[0;32;40m") + "`0"},
        {"y", 0, 8, 0, 7, seq("[1;30;40m") + "y"},
    };
    for (const Case& c : cases) {
        TestTerminal t;
        printColour(t.term, {.text = c.text,
                             .colour = c.colour,
                             .lineEnd = c.lineEnd != 0,
                             .row = c.row,
                             .column = c.column});
        EXPECT_EQ(t.line.sent(), c.remote) << c.text;
    }
    TestTerminal t;
    printColour(t.term, {.text = "", .colour = 14, .row = 22, .column = 1});
    EXPECT_EQ(t.term.screen.cursorRow(), 22);
    EXPECT_EQ(t.term.screen.cursorColumn(), 1);
    EXPECT_EQ(t.term.screen.colour(), attribute(14, 0));
}

TEST(PrintColour, LocalLogonShowsTheSameLocallyAndSendsNothing) {
    testing::ScriptedDevices v;
    Terminal s(inputRules, v.devices());
    std::int16_t irq = 0;
    s.kit.openComm(v.opener, {.port = 0, .irq = irq, .handshake = 3});
    printColour(s, {.text = "hello", .colour = 12, .lineEnd = true});
    printCoded(s, "`@there");
    EXPECT_EQ(v.line.sent(), "");
    EXPECT_EQ(s.screen.rowText(1).substr(0, 5), "hello");
    EXPECT_EQ(s.screen.cell(2, 1).attr, attribute(12, 0));
}

TEST(PrintCoded, CarrierLossStopsTheRestOfTheText) {
    TestTerminal t;
    t.line.dropCarrierAfterSending(3);
    EXPECT_THROW(printCoded(t.term, "abcdefgh"), CarrierLost);
    EXPECT_EQ(t.line.sent(), "abc");
}

}  // namespace
}  // namespace sky::terminal
