#include "platform/frame_renderer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

#include "doubles/visit.hpp"
#include "platform/charset.hpp"
#include "terminal/cp437.hpp"
#include "terminal/status_lines.hpp"
#include "terminal/sysop_keys.hpp"
#include "terminal_grid.hpp"

namespace sky::platform {
namespace {

using terminal::attribute;
using terminal::Cell;
using terminal::cp437ToUnicode;
using terminal::Screen;

// The text a terminal would show: the output less its CSI sequences. Any
// other control byte is kept, so a test can see it leak.
std::string visible(const std::string& out) {
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\x1b' && i + 2 < out.size() && out[i + 1] == '(') {
            i += 2;  // character set choice
            continue;
        }
        // A CSI sequence ends at its first byte from 0x40 to 0x7E. For ESC[10;20HX the inner loop
        // passes 10;20 and stops on H, the outer ++i steps over the H, and X is the next byte
        // kept.
        if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
            i += 2;
            while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) {
                ++i;
            }
            continue;
        }
        text += out[i];
    }
    return text;
}

// Expects well-formed UTF-8 of at most three bytes a character, which is enough for the CP437
// glyphs. The lead byte alone sets the length, and each further byte adds six bits: E2 96 91 gives
// 2, then 0x96, then 0x2591.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string codes;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1Fu : lead & 0x0Fu;
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3Fu);
        }
        codes += code;
        i += static_cast<std::size_t>(length);
    }
    return codes;
}

TEST(FrameRenderer, FirstFrameDrawsEveryCell) {
    Screen screen;
    screen.locate(1, 1);
    screen.write("HELLO");
    screen.locate(25, 80);
    screen.put('Z');
    const std::string out = drawFrame(screen, Charset::Ascii);
    const std::string text = visible(out);
    // Exactly 2000 characters means one for each cell and no line break between rows, as visible()
    // would have kept a CR or LF.
    ASSERT_EQ(text.size(), 80u * 25u);
    EXPECT_EQ(text.substr(0, 5), "HELLO");
    EXPECT_EQ(text.back(), 'Z');
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
    // Ends with the cursor where the model has it, shown.
    const std::string tail = "\x1b[" + std::to_string(screen.cursorRow()) + ";" +
                             std::to_string(screen.cursorColumn()) + "H\x1b[?25h";
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST(FrameRenderer, OneChangedCellSendsOnlyThatCell) {
    Screen drawn;
    Screen screen = drawn;
    screen.cell(10, 20) = Cell{'X', attribute(7, 0)};
    // The cursor is hidden while the cell is drawn, then put back where the model has it, as
    // writing through cell() does not move it.
    EXPECT_EQ(drawChanges(drawn, screen, Charset::Ascii),
              "\x1b[?25l\x1b[10;20H\x1b[0;37;40mX\x1b[1;1H\x1b[?25h");
}

TEST(FrameRenderer, NeighbouringChangesShareOnePosition) {
    Screen drawn;
    Screen screen = drawn;
    screen.cell(3, 79) = Cell{'a', attribute(7, 0)};
    screen.cell(3, 80) = Cell{'b', attribute(7, 0)};
    screen.cell(4, 1) = Cell{'c', attribute(7, 0)};
    // After the last column the position is given anew.
    EXPECT_EQ(visible(drawChanges(drawn, screen, Charset::Ascii)), "abc");
    EXPECT_NE(drawChanges(drawn, screen, Charset::Ascii).find("ab\x1b[4;1Hc"), std::string::npos);
}

TEST(FrameRenderer, NothingChangedSendsNothing) {
    Screen screen;
    screen.write("same");
    EXPECT_EQ(drawChanges(screen, screen, Charset::Utf8), "");
}

TEST(FrameRenderer, CursorMovesAndHidesOnItsOwn) {
    Screen drawn;
    Screen moved = drawn;
    moved.locate(5, 7);
    EXPECT_EQ(drawChanges(drawn, moved, Charset::Ascii), "\x1b[5;7H");

    Screen hidden = drawn;
    hidden.setCursorVisible(false);
    EXPECT_EQ(drawChanges(drawn, hidden, Charset::Ascii), "\x1b[?25l");
    EXPECT_EQ(drawChanges(hidden, drawn, Charset::Ascii), "\x1b[?25h");

    // A hidden cursor stays hidden through a redraw.
    Screen changed = hidden;
    changed.cell(1, 1) = Cell{'q', attribute(7, 0)};
    const std::string out = drawChanges(hidden, changed, Charset::Ascii);
    EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
    EXPECT_EQ(drawFrame(hidden, Charset::Ascii).find("\x1b[?25h"), std::string::npos);
}

TEST(FrameRenderer, PcColoursBecomeAnsiColours) {
    // PC colours count blue as 1 and red as 4, ANSI the other way round, and the bright half
    // starts at 90 or 100. So 14 on 1 is 90 + 3 on 40 + 4, which is 93;44.
    const struct {
        int fg, bg;
        const char* sgr;
    } cases[] = {
        {7, 0, "\x1b[0;37;40m"},   {1, 0, "\x1b[0;34;40m"},  {4, 6, "\x1b[0;31;43m"},
        {14, 1, "\x1b[0;93;44m"},  {7, 9, "\x1b[0;37;104m"}, {15, 15, "\x1b[0;97;107m"},
        {8, 12, "\x1b[0;90;101m"},
    };
    for (const auto& c : cases) {
        Screen drawn;
        Screen screen;
        screen.cell(2, 2) = Cell{'#', attribute(c.fg, c.bg)};
        const std::string out = drawChanges(drawn, screen, Charset::Ascii);
        EXPECT_NE(out.find(std::string(c.sgr) + "#"), std::string::npos) << c.fg << " on " << c.bg;
    }
}

TEST(FrameRenderer, EveryByteShowsAsItsGlyphAndNeverAsAControl) {
    Screen screen;
    // Eighty bytes fill a row, so byte 255 lands on row 4, column 16. A frame is sent row by row,
    // which makes the byte's value its index in the decoded text as well.
    for (int byte = 0; byte < 256; ++byte) {
        screen.cell(1 + byte / 80, 1 + byte % 80) = Cell{static_cast<std::uint8_t>(byte), attribute(7, 0)};
    }
    const std::u32string shown = decodeUtf8(visible(drawFrame(screen, Charset::Utf8)));
    ASSERT_GE(shown.size(), 256u);
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(shown[static_cast<std::size_t>(byte)], cp437ToUnicode(static_cast<std::uint8_t>(byte)))
            << "byte " << byte;
    }
    for (const Charset charset : {Charset::Utf8, Charset::Ascii}) {
        for (const char c : visible(drawFrame(screen, charset))) {
            const auto u = static_cast<unsigned char>(c);
            ASSERT_TRUE(u >= 0x20 && u != 0x7F) << "control byte " << int{u};
        }
    }
}

TEST(FrameRenderer, WithoutUtf8BoxesComeFromTheLineSetAndTheRestAsCloseAscii) {
    Screen drawn;
    Screen screen;
    // The length is given because the text holds a zero byte, where a constructor taking only the
    // pointer would stop.
    const std::string pc("\xda\xc4\xbf\xb3\xcd\xb0\xb2\x82\xdb\x1bk\x00\xf8", 13);
    for (std::size_t i = 0; i < pc.size(); ++i) {
        screen.cell(1, static_cast<int>(i) + 1) = Cell{static_cast<std::uint8_t>(pc[i]), attribute(7, 0)};
    }
    for (const std::string& out :
         {drawChanges(drawn, screen, Charset::Ascii), drawFrame(screen, Charset::Ascii)}) {
        testing::TerminalGrid grid(25, 80);
        // Case tells the two sets apart in the grid: byte 0xBF shows as K from the line set, while
        // the letter k stays k. The rfind comparison further down also fails if the line set was
        // never chosen, since npos is not below any position.
        grid.feed(out);
        // Upper case: drawn from the line set (corner, line, corner, bar,
        // double line, shades, degree).
        EXPECT_EQ(grid.row(1).substr(0, pc.size()), "LQKXQAAe#<k F");
        // The terminal is left on the ASCII set.
        EXPECT_LT(out.rfind("\x1b(0"), out.rfind("\x1b(B"));
    }
    // Nine bytes are three box glyphs of three bytes each.
    EXPECT_EQ(visible(drawChanges(drawn, screen, Charset::Utf8)).substr(0, 9), "\u250c\u2500\u2510");
}

// The line set's `~` is its centred dot, the bullets' form; the same byte
// outside it is a tilde, which stands for the tilde and "almost equal".
TEST(FrameRenderer, WithoutUtf8TheBulletsAreTheLineSetsDotAndATildeStaysATilde) {
    Screen drawn;
    Screen screen;
    const std::string pc = "\x07\xf9\xf7~";  // bullet, bullet operator, almost equal, tilde
    for (std::size_t i = 0; i < pc.size(); ++i) {
        screen.cell(1, static_cast<int>(i) + 1) = Cell{static_cast<std::uint8_t>(pc[i]), attribute(7, 0)};
    }
    for (const std::string& out :
         {drawChanges(drawn, screen, Charset::Ascii), drawFrame(screen, Charset::Ascii)}) {
        EXPECT_NE(out.find("\x1b(0~~\x1b(B~~"), std::string::npos);
        testing::TerminalGrid grid(25, 80);
        grid.feed(out);
        EXPECT_EQ(grid.row(1).substr(0, pc.size()), "^^~~");  // the line set's kept 0x20 lower
    }
}

// The SGR codes a PC attribute is shown with.
std::pair<int, int> ansiColours(std::uint8_t attr) {
    // Swaps the blue and red bits. Attribute 0x1E has foreground 14 and background 1, so the pair
    // is 90 + order[6] = 93 and 40 + order[1] = 44.
    static constexpr int order[] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int fg = attr & 15;
    const int bg = attr >> 4;
    return {(fg < 8 ? 30 : 90) + order[fg & 7], (bg < 8 ? 40 : 100) + order[bg & 7]};
}

// Random text, colours, line ends, clears and scrolls of the text window and
// of the whole screen; after each step the terminal fed the differences must
// show the model: every glyph, every colour a glyph shows (a blank only its
// background), and the cursor.
TEST(FrameRenderer, DifferencesKeepTheTerminalTrueThroughScrollsAndColours) {
    const std::string letters = "ab  c:-";
    for (const Viewport view : {Viewport{25, 80}, Viewport{24, 80}}) {
        // For 24 rows this is 1: model row 1 is out of sight, and model rows 2 to 25 are the
        // terminal's rows 1 to 24.
        const int hidden = 25 - view.rows;  // model rows above the terminal's top
        for (unsigned seed = 1; seed <= 20; ++seed) {
            std::mt19937 random(seed);
            const auto below = [&random](int n) {
                return static_cast<int>(random() % static_cast<unsigned>(n));
            };
            Screen screen;
            screen.setWindow(1, 23);
            testing::TerminalGrid grid(view.rows, view.columns);
            grid.feed(drawFrame(screen, Charset::Ascii, view));
            for (int step = 0; step < 60; ++step) {
                // What the terminal shows now. One to four actions follow before the difference is
                // drawn, so a single difference may have to cover several scrolls and overwrites.
                const Screen drawn = screen;
                for (int action = below(4); action >= 0; --action) {
                    switch (below(10)) {
                        case 0:
                            screen.clearWindow();
                            break;
                        case 1:
                            screen.locate(1 + below(23), 1 + below(80));
                            break;
                        case 2:
                            screen.scrollUp(1, 25, screen.colour());
                            break;
                        case 3:
                            screen.write(std::string(static_cast<std::size_t>(1 + below(6)), '\n'));
                            break;
                        default:
                            // The background is black at least two times in three. Up to 89
                            // characters follow, more than a row holds, so text also runs past
                            // column 80.
                            screen.setColour(below(16), below(3) == 0 ? below(16) : 0);
                            for (int n = below(90); n > 0; --n) {
                                screen.write(below(30) == 0
                                                 ? "\r\n"
                                                 : letters.substr(static_cast<std::size_t>(below(7)), 1));
                            }
                    }
                }
                grid.feed(drawChanges(drawn, screen, Charset::Ascii, view));
                for (int row = 1 + hidden; row <= 25; ++row) {
                    ASSERT_EQ(grid.row(row - hidden), screen.rowText(row))
                        << "seed " << seed << " step " << step << " row " << row << " rows " << view.rows;
                    for (int column = 1; column <= 80; ++column) {
                        const Cell& cell = screen.cell(row, column);
                        const auto shown = grid.colours(row - hidden, column);
                        const auto wanted = ansiColours(cell.attr);
                        ASSERT_EQ(shown.second, wanted.second) << "seed " << seed << " step " << step;
                        // The foreground of a blank cannot be seen, so the renderer is free to
                        // leave it different and spare a colour change.
                        if (cell.glyph != ' ') {
                            ASSERT_EQ(shown.first, wanted.first) << "seed " << seed << " step " << step;
                        }
                    }
                }
                // A cursor above the terminal's top is held on its first row: model row 1 gives 1
                // - 1 = 0, raised to 1. The column stays as it is.
                ASSERT_EQ(grid.cursorRow(), std::max(1, screen.cursorRow() - hidden))
                    << "seed " << seed << " step " << step;
                ASSERT_EQ(grid.cursorColumn(), screen.cursorColumn()) << "seed " << seed << " step " << step;
            }
        }
    }
}

TEST(FrameRenderer, AScrolledWindowCostsTheNewLinesNotARedraw) {
    Screen drawn;
    drawn.setWindow(1, 23);
    for (int line = 1; line <= 40; ++line) {
        drawn.write("line " + std::to_string(line) +
                    " of a long listing, long enough to be worth a scroll\r\n");
    }
    Screen screen = drawn;
    screen.write("one more line\r\n");
    // Sending the text again would take 22 rows of about 59 characters, some 1300 bytes, against
    // the limit of 320 below. The sequence looked for makes rows 1 to 23 the scrolling region, so
    // rows 24 and 25 stay still.
    const std::string out = drawChanges(drawn, screen, Charset::Ascii);
    EXPECT_NE(out.find("\x1b[1;23r"), std::string::npos);
    // The rows scrolled in, not the window's 22 rows of text again.
    EXPECT_LT(out.size(), 4u * 80u);
}

// The sysop's view of a running visit's status lines, before and after F1.
struct StatusView {
    Screen before;
    Screen after;
    StatusView() {
        sky::testing::TestSession t;
        t.s.portBaudText = "38400";
        t.s.callerName = "JOHN SMITH";
        terminal::drawStatusLines(t.s);
        t.s.screen.write("a line of the visit\r\n");
        // Taken before the key is handled, so that the two screens differ by what F1 does and not
        // by the line written above.
        before = t.s.screen;
        terminal::onTimeUpKey(t.s);
        after = t.s.screen;
    }
};

TEST(FrameRenderer, ShortTerminalKeepsTheStatusLinesOnItsLastTwoRows) {
    const StatusView view;
    ASSERT_NE(view.before.rowText(24), view.after.rowText(24));  // F1 changed the figure
    testing::TerminalGrid grid(24, 80);
    grid.feed(drawFrame(view.before, Charset::Ascii, {24, 80}));
    grid.feed(drawChanges(view.before, view.after, Charset::Ascii, {24, 80}));
    for (int row = 2; row <= 25; ++row) {
        EXPECT_EQ(grid.row(row - 1), view.after.rowText(row)) << "model row " << row;
    }
    // Model rows 24 and 25 appear one row higher here. substr counts from 0, so 63 is column 64,
    // and the name is filled up with stars to 20 characters.
    EXPECT_EQ(grid.row(23).substr(63, 13), "TimeLeft: 34 ");
    EXPECT_EQ(grid.row(24).substr(1, 27), "User:[JOHN SMITH**********]");
    // Leaving resets the colours and the character set, then goes to the last row, where the line
    // feed scrolls the view up and frees a line for what is printed next.
    EXPECT_EQ(leaveFrame({24, 80}), "\x1b[0m\x1b(B\x1b[24;1H\r\n\x1b[?25h");
}

TEST(FrameRenderer, LargeTerminalShowsTheViewInItsCorner) {
    const StatusView view;
    testing::TerminalGrid grid(40, 100);
    grid.feed(drawFrame(view.before, Charset::Ascii, {40, 100}));
    grid.feed(drawChanges(view.before, view.after, Charset::Ascii, {40, 100}));
    for (int row = 1; row <= 25; ++row) {
        // The view is neither stretched nor centred: the 20 columns to its right and the rows
        // below 25 stay blank.
        EXPECT_EQ(grid.row(row), view.after.rowText(row) + std::string(20, ' ')) << "row " << row;
    }
    for (int row = 26; row <= 40; ++row) {
        EXPECT_EQ(grid.row(row), std::string(100, ' ')) << "row " << row;
    }
    EXPECT_EQ(grid.row(24).substr(63, 13), "TimeLeft: 34 ");
}

TEST(Charset, LocaleVariablesDecideInTheirOrder) {
    // The first variable that is set and not empty decides alone: C in the first place outranks a
    // UTF-8 value in the third, while two empty strings are passed over. Null stands for an unset
    // variable.
    const struct {
        const char* all;
        const char* ctype;
        const char* lang;
        Charset expected;
    } cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", Charset::Utf8},
        {nullptr, nullptr, "C.utf8", Charset::Utf8},
        {nullptr, "de_DE.UTF-8@euro", nullptr, Charset::Utf8},
        {"C", nullptr, "en_US.UTF-8", Charset::Ascii},
        {"", "", "en_GB.UTF-8", Charset::Utf8},
        {nullptr, "POSIX", "en_US.UTF-8", Charset::Ascii},
        {nullptr, nullptr, "de_DE.ISO-8859-1", Charset::Ascii},
        {nullptr, nullptr, nullptr, Charset::Ascii},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charsetFor(c.all, c.ctype, c.lang), c.expected)
            << (c.all ? c.all : "-") << " " << (c.ctype ? c.ctype : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
}  // namespace sky::platform
