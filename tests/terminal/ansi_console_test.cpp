/*
 * Feeds byte streams to AnsiConsole, which interprets ANSI sequences and draws CP437 glyphs on a
 * Screen it shares with the door. Table tests render each case on a fresh screen and compare
 * cells, the cursor or the whole screen; the others use the fixture's pair, where state carries
 * over from one feed to the next. Between writes the console has to remember its colour, an
 * unfinished sequence and a pending wrap, while the cursor belongs to the Screen, so the door can
 * move it in between.
 */
#include "terminal/ansi_console.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/screen.hpp"

namespace sky::terminal {
namespace {

using namespace std::string_literals;  // NUL inside literals

// Writes the cells directly, so the cursor and the drawing colour stay as they were and filling
// the last cell cannot scroll.
void fill(Screen& screen, char glyph) {
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            screen.cell(row, column) = Cell{static_cast<std::uint8_t>(glyph), attribute(7, 0)};
        }
    }
}

class AnsiConsoleTest : public ::testing::Test {
protected:
    void feed(std::string_view bytes) { ansi.write(bytes); }

    // The screen a fresh console leaves after `bytes` in one write.
    static Screen render(std::string_view bytes) {
        Screen result;
        AnsiConsole console{result};
        console.write(bytes);
        return result;
    }

    // Declared before ansi, which takes a reference to it: members are built in declaration order.
    Screen screen;
    AnsiConsole ansi{screen};
};

struct AttributeCase {
    std::string bytes;
    std::uint8_t expected;
};

TEST_F(AnsiConsoleTest, GraphicRenditionSetsTheAttributeOfDrawnGlyphs) {
    // Bold adds 8 to the foreground and blink adds 8 to the background: 1;33;44 gives 6 + 8 = 14
    // on 1, and 5;37;41 gives 7 on 4 + 8 = 12. Reverse swaps the colours before bold is added, so
    // 1;7 gives 0 + 8 on 7. Concealed text takes the background colour even when bold. Codes 39
    // and 49 return to 7 and 0.
    const std::vector<AttributeCase> cases = {
        {"", attribute(7, 0)},
        {"\x1b[31m", attribute(4, 0)},
        {"\x1b[1;33;44m", attribute(14, 1)},
        {"\x1b[5;37;41m", attribute(7, 12)},
        {"\x1b[1;5;36;40m", attribute(11, 8)},
        {"\x1b[32m\x1b[1m", attribute(10, 0)},  // sequences accumulate
        {"\x1b[7m", attribute(0, 7)},
        {"\x1b[1;7m", attribute(8, 7)},  // bold brightens what is drawn in front
        {"\x1b[33;44;7m", attribute(1, 6)},
        {"\x1b[34;42;8m", attribute(2, 2)},
        {"\x1b[1;34;42;8m", attribute(2, 2)},
        {"\x1b[1;31m\x1b[0m", attribute(7, 0)},
        {"\x1b[1;31m\x1b[m", attribute(7, 0)},
        {"\x1b[1;31m\x1b[;32m", attribute(2, 0)},  // empty parameter resets first
        {"\x1b[1;5;7;8;32;43m\x1b[22;25;27;28m", attribute(2, 6)},
        {"\x1b[35;42m\x1b[39m", attribute(7, 2)},
        {"\x1b[35;42m\x1b[49m", attribute(5, 0)},
        {"\x1b[1;4;31m", attribute(12, 0)},  // underline has no PC counterpart
    };
    for (const auto& c : cases) {
        // Renditions change nothing visible by themselves; the X makes the resulting attribute
        // readable in a cell.
        const Screen result = render(c.bytes + "X");
        EXPECT_EQ(result.cell(1, 1), (Cell{'X', c.expected})) << testing::PrintToString(c.bytes);
    }
}

TEST_F(AnsiConsoleTest, AnsiColourOrderMapsToPcColourNumbers) {
    // black, red, green, yellow, blue, magenta, cyan, white
    const int pc[] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int i = 0; i < 8; ++i) {
        // The background runs the opposite way so the two colours always differ: i = 1 sends 31;46
        // and expects 4 on 3.
        const std::string bytes = "\x1b[" + std::to_string(30 + i) + ";" + std::to_string(40 + 7 - i) + "mX";
        EXPECT_EQ(render(bytes).cell(1, 1).attr, attribute(pc[i], pc[7 - i])) << i;
    }
}

struct CursorCase {
    std::string bytes;
    int row;
    int column;
};

TEST_F(AnsiConsoleTest, PositioningAndControlsMoveTheCursorWithoutDrawing) {
    // A missing or zero parameter counts as 1, and moves past an edge stop there without wrapping
    // or scrolling. Restoring without an earlier save goes to 1,1. Tab stops lie at columns 9, 17
    // and so on; from 78 the next would be 81, so the cursor stops at 80.
    const std::vector<CursorCase> cases = {
        {"\x1b[10;20H", 10, 20},
        {"\x1b[10;20f", 10, 20},
        {"\x1b[5;5H\x1b[H", 1, 1},
        {"\x1b[7H", 7, 1},
        {"\x1b[;9H", 1, 9},
        {"\x1b[0;0H", 1, 1},
        {"\x1b[99;200H", 25, 80},
        {"\x1b[10;10H\x1b[3A", 7, 10},
        {"\x1b[10;10H\x1b[A", 9, 10},
        {"\x1b[10;10H\x1b[0A", 9, 10},
        {"\x1b[10;10H\x1b[4B", 14, 10},
        {"\x1b[10;10H\x1b[5C", 10, 15},
        {"\x1b[10;10H\x1b[5D", 10, 5},
        {"\x1b[10;10H\x1b[50A", 1, 10},
        {"\x1b[20;10H\x1b[50B", 25, 10},
        {"\x1b[10;70H\x1b[50C", 10, 80},
        {"\x1b[10;10H\x1b[50D", 10, 1},
        {"\x1b[5;6H\x1b[s\x1b[20;30H\x1b[u", 5, 6},
        {"\x1b[5;6H\x1b[u", 1, 1},
        {"\x1b[3;4H\x1b[6n", 3, 4},
        {"\x1b[3;4H\x1b[=7h\x1b[?7h\x1b[=3h\x1b[=7l", 3, 4},
        {"\x1b[3;10H\r", 3, 1},
        {"\x1b[3;10H\n", 4, 10},
        {"\x1b[3;10H\b", 3, 9},
        {"\x1b[3;1H\b", 3, 1},
        {"\t", 1, 9},
        {"\x1b[1;5H\t", 1, 9},
        {"\x1b[1;9H\t", 1, 17},
        {"\x1b[1;78H\t", 1, 80},
        {"\x1b[4;4H\x07\x1a"s + '\0', 4, 4},
    };
    for (const auto& c : cases) {
        // The reference is a blank screen with only its cursor moved, so a glyph drawn on the way
        // shows up as a difference.
        Screen expected;
        expected.locate(c.row, c.column);
        EXPECT_EQ(render(c.bytes), expected) << testing::PrintToString(c.bytes);
    }
}

TEST_F(AnsiConsoleTest, BellsAreCountedAndLeaveNoMark) {
    // The literal is split because a hex escape swallows following hex digits: \x07B would become
    // the single byte 0x7B.
    feed(
        "A\x07"
        "B\x07");
    EXPECT_EQ(ansi.bellsRung(), 2);
    EXPECT_EQ(screen.rowText(1).substr(0, 3), "AB ");
    EXPECT_EQ(screen.cursorColumn(), 3);
}

struct EraseCase {
    std::string sequence;
    int firstRow, firstColumn, lastRow, lastColumn;  // blanked span, in reading order
    int cursorRow, cursorColumn;
};

TEST_F(AnsiConsoleTest, ErasingBlanksInTheCurrentColour) {
    // With the cursor at 3,5, the forms with parameter 1 include the cursor's own cell, as do the
    // forms that run to the end. Only 2J moves the cursor, to 1,1.
    const std::vector<EraseCase> cases = {
        {"\x1b[K", 3, 5, 3, 80, 3, 5},  {"\x1b[0K", 3, 5, 3, 80, 3, 5},  {"\x1b[1K", 3, 1, 3, 5, 3, 5},
        {"\x1b[2K", 3, 1, 3, 80, 3, 5}, {"\x1b[J", 3, 5, 25, 80, 3, 5},  {"\x1b[0J", 3, 5, 25, 80, 3, 5},
        {"\x1b[1J", 1, 1, 3, 5, 3, 5},  {"\x1b[2J", 1, 1, 25, 80, 1, 1},
    };
    // Turns a position into its place in reading order, so one range test covers spans over
    // several rows: 3,5 becomes 2 * 80 + 5 = 165, and 1J blanks 1 to 165.
    const auto index = [](int row, int column) { return (row - 1) * screenColumns + column; };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sequence));
        Screen target;
        AnsiConsole console{target};
        fill(target, 'x');
        console.write("\x1b[3;5H\x1b[1;33;41m" + c.sequence);
        for (int row = 1; row <= screenRows; ++row) {
            for (int column = 1; column <= screenColumns; ++column) {
                const int at = index(row, column);
                const bool blanked =
                    at >= index(c.firstRow, c.firstColumn) && at <= index(c.lastRow, c.lastColumn);
                // 1;33;41 gives 6 + 8 = 14 on 4 for the blanks; cells outside the span must keep
                // what fill put there.
                const Cell want = blanked ? Cell{' ', attribute(14, 4)} : Cell{'x', attribute(7, 0)};
                // ASSERT leaves the test at the first wrong cell instead of reporting up to 2000
                // of them.
                ASSERT_EQ(target.cell(row, column), want) << row << "," << column;
            }
        }
        EXPECT_EQ(target.cursorRow(), c.cursorRow);
        EXPECT_EQ(target.cursorColumn(), c.cursorColumn);
    }
}

TEST_F(AnsiConsoleTest, SequencesSurviveAnySplitBetweenWrites) {
    const std::string bytes =
        "\x1b[2J\x1b[1;33;44mTOP\x1b[12;40H\x1b[5;31mMID\x1b[s\x1b[25;1H\x1b[0mlow\x1b[u\x1b[K*\r\n\x1b[3C!";
    const Screen whole = render(bytes);
    // Tries every cut inside the string, so a break may fall after ESC, within a parameter, or
    // just before a final byte.
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        Screen split;
        AnsiConsole console{split};
        console.write(std::string_view{bytes}.substr(0, cut));
        console.write(std::string_view{bytes}.substr(cut));
        ASSERT_EQ(split, whole) << "cut at " << cut;
    }
    Screen bytewise;
    AnsiConsole console{bytewise};
    for (const char c : bytes) {
        console.write(std::string_view{&c, 1});
    }
    EXPECT_EQ(bytewise, whole);
    // Guards against all the screens being equally wrong. Bold and blue are still in force from
    // TOP, so 5;31 gives 4 + 8 = 12 on 1 + 8 = 9.
    EXPECT_EQ(whole.cell(12, 40), (Cell{'M', attribute(12, 9)}));
}

TEST_F(AnsiConsoleTest, GlyphAtColumn80WrapsWithTheNextGlyph) {
    feed("\x1b[1;80HA");
    // Drawing in column 80 only marks a wrap as pending; the cursor stays on row 1 until another
    // glyph arrives.
    EXPECT_EQ(screen.cursorRow(), 1);
    feed("\x1b[31mB");  // a colour change between keeps the wrap
    EXPECT_EQ(screen.cell(1, 80).glyph, 'A');
    EXPECT_EQ(screen.cell(2, 1), (Cell{'B', attribute(4, 0)}));
    EXPECT_EQ(screen.cursorRow(), 2);
    EXPECT_EQ(screen.cursorColumn(), 2);

    // A full-width line ended by CR LF must not leave an empty row.
    feed("\x1b[5;1H" + std::string(80, '=') + "\r\nnext");
    // CR returns to column 1 of row 5 and LF moves to row 6; taking the pending wrap as well would
    // put the text on row 7.
    EXPECT_EQ(screen.rowText(6).substr(0, 4), "next");

    // Placing the cursor cancels the wrap.
    feed("\x1b[9;80HC\x1b[9;80HD");
    EXPECT_EQ(screen.cell(9, 80).glyph, 'D');
    EXPECT_EQ(screen.cell(10, 1).glyph, ' ');
}

// 25 * 80 = 2000 glyphs end with a wrap pending at 25,80. Scrolling at that point would lose the
// first row of the art, so it must wait for a further glyph.
TEST_F(AnsiConsoleTest, FullScreenOfArtDoesNotScroll) {
    std::string art;
    for (int i = 0; i < screenRows * screenColumns; ++i) {
        art.push_back(static_cast<char>('A' + i % 26));
    }
    feed(art);
    EXPECT_EQ(screen.cell(1, 1).glyph, 'A');
    // 1999 % 26 = 23, so the last glyph is 'X'.
    EXPECT_EQ(screen.cell(25, 80).glyph, static_cast<std::uint8_t>('A' + (2000 - 1) % 26));
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), 80);
}

TEST_F(AnsiConsoleTest, ScrollsTheWholeScreenAtRow25WhateverTheDoorsWindow) {
    // Both the text on rows 1 and 25 and the scroll lie outside this window, which limits the
    // door's own output only.
    screen.setWindow(3, 20);
    feed("\x1b[1;1Htop\x1b[2;1Hsecond\x1b[25;1Hbottom\x1b[44m\n");
    EXPECT_EQ(screen.rowText(1).substr(0, 6), "second");
    EXPECT_EQ(screen.rowText(24).substr(0, 6), "bottom");
    // The row scrolled in takes the console's current colour, here 7 on blue from 44, not the
    // colour of the text above it.
    for (int column = 1; column <= screenColumns; ++column) {
        ASSERT_EQ(screen.cell(25, column), (Cell{' ', attribute(7, 1)})) << column;
    }
    EXPECT_EQ(screen.cursorRow(), 25);
    EXPECT_EQ(screen.cursorColumn(), 7);  // LF keeps the column

    // Y fills 25,80 and Z takes the pending wrap, which scrolls once more: Y moves up to row 24
    // and "bottom" from 24 to 23.
    feed("\x1b[0m\x1b[25;80HYZ");
    EXPECT_EQ(screen.cell(24, 80).glyph, 'Y');
    EXPECT_EQ(screen.cell(25, 1).glyph, 'Z');
    EXPECT_EQ(screen.rowText(23).substr(0, 6), "bottom");
}

TEST_F(AnsiConsoleTest, SharesTheDoorsCursorButKeepsItsOwnColour) {
    screen.setColour(14, 1);
    screen.locate(5, 5);
    feed("\x1b[32mA");
    EXPECT_EQ(screen.cell(5, 5), (Cell{'A', attribute(2, 0)}));
    // Drawing through the console must not leak its green into the colour the door set for its own
    // writes.
    EXPECT_EQ(screen.colour(), attribute(14, 1));
    screen.write("b");
    EXPECT_EQ(screen.cell(5, 6), (Cell{'b', attribute(14, 1)}));
    feed("C");
    EXPECT_EQ(screen.cell(5, 7), (Cell{'C', attribute(2, 0)}));

    // A wrap left pending at column 80 is void once the door moves the cursor.
    feed("\x1b[1;80HD");
    // The new position is again in column 80, so looking at the column alone would not reveal the
    // move; a wrap wrongly kept would draw E at 8,1.
    screen.locate(7, 80);
    feed("E");
    EXPECT_EQ(screen.cell(7, 80).glyph, 'E');
    EXPECT_EQ(screen.cell(8, 1).glyph, ' ');

    feed("\x1b[?25l");
    EXPECT_FALSE(screen.cursorVisible());
    feed("\x1b[?25h");
    EXPECT_TRUE(screen.cursorVisible());
}

TEST_F(AnsiConsoleTest, EveryNonControlByteIsACp437Glyph) {
    // These eight bytes act as controls or are ignored. The remaining 248, including those below
    // 0x20, must each draw one glyph and advance the cursor by one.
    const std::string controls = "\x07\x08\x09\x0a\x0d\x1a\x1b"s + '\0';
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        if (controls.find(c) != std::string::npos) {
            continue;
        }
        const Screen result = render(std::string{c});
        EXPECT_EQ(result.cell(1, 1).glyph, byte) << byte;
        EXPECT_EQ(result.cursorColumn(), 2) << byte;
    }
}

TEST_F(AnsiConsoleTest, EscapeRestartsASequenceButOtherBytesCutItShort) {
    // ESC is never drawn: inside a sequence it starts the next one.
    EXPECT_EQ(render("\x1b[31\x1b[32mX"), render("\x1b[32mX"));
    EXPECT_EQ(render("\x1b\x1b[32mX"), render("\x1b[32mX"));
    // A control glyph ends a broken sequence and is still drawn, as is what follows.
    EXPECT_EQ(render("\x1b[31\x01X"), render("\x01X"));
    // CR drops the unfinished parameter but still takes effect, moving the cursor from 5,5 to 5,1.
    EXPECT_EQ(render("\x1b[5;5H\x1b[3\rX"), render("\x1b[5;1HX"));
    EXPECT_EQ(render("\x1b[1\xdbX"), render("\xdbX"));
}

TEST_F(AnsiConsoleTest, MalformedSequencesAreDroppedWithoutDamage) {
    // Builds 41 parameters. Had they been applied, bold would still be on when the green Z is
    // drawn and its attribute would differ.
    std::string tooMany = "\x1b[";
    for (int i = 0; i < 40; ++i) {
        tooMany += "1;";
    }
    tooMany += "31m";
    // Each entry must be swallowed through its final byte with no glyph, cursor move or colour
    // change. An entry like "5 C" would move the cursor if the space were simply skipped. The ESC
    // literals are split where the next character could be read as a hex digit.
    const std::vector<std::string> malformed = {
        "\x1b[5z",
        "\x1b[1;2;3~",
        tooMany,
        "\x1b[99999999999999999999999C",
        "\x1b[" + std::string(100000, '9') + "A",
        "\x1b[" + std::string(100000, ';') + "1m",
        "\x1b[1 q",
        "\x1b[5 C",
        "\x1b[2 J",
        "\x1b[1:2m",
        "\x1b[5?31m",
        "\x1b[?1;2;3$p",
        "\x1b"
        "c",
        "\x1b"
        "7",
    };
    const std::string before = "\x1b[10;10H";
    const std::string after = "\x1b[32mZ";
    const Screen expected = render(before + after);
    for (const auto& bytes : malformed) {
        // The cut keeps the message short for the entries of 100000 characters.
        EXPECT_EQ(render(before + bytes + after), expected) << testing::PrintToString(bytes.substr(0, 40));
    }
}

TEST_F(AnsiConsoleTest, RandomBytesKeepTheCursorOnTheScreen) {
    // Biased towards sequence syntax so the parser, not just the glyph path, gets exercised.
    const std::string_view syntax = "\x1b\x1b[[[;;0123456789HfABCDJKmsu?=\r\n\b\t";
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random{20240601u};
    std::string bytes;
    for (int i = 0; i < 16384; ++i) {
        const auto value = random();
        // About a third of the bytes are arbitrary and the rest come from the syntax set, where
        // ESC, '[' and ';' appear more than once to be picked more often.
        bytes.push_back(value % 3 == 0 ? static_cast<char>(value >> 8)
                                       : syntax[(value >> 8) % syntax.size()]);
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t chunk = 1 + random() % 1024;
        // substr stops at the end of the data, so the last chunk may be shorter than drawn while
        // at runs past the size and ends the loop.
        feed(std::string_view{bytes}.substr(at, chunk));
        at += chunk;
        ASSERT_GE(screen.cursorRow(), 1);
        ASSERT_LE(screen.cursorRow(), screenRows);
        ASSERT_GE(screen.cursorColumn(), 1);
        ASSERT_LE(screen.cursorColumn(), screenColumns);
    }
    // Still in working order afterwards.
    feed("\x1b[0m\x1b[2J\x1b[3;4HOK");
    EXPECT_EQ(screen.cell(3, 4), (Cell{'O', attribute(7, 0)}));
}

}  // namespace
}  // namespace sky::terminal
