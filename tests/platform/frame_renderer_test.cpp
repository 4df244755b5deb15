#include "platform/frame_renderer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/charset.hpp"
#include "platform/cp437.hpp"

namespace sky::platform {
namespace {

using terminal::attribute;
using terminal::Cell;
using terminal::Screen;

// The text a terminal would show: the output less its CSI sequences. Any
// other control byte is kept, so a test can see it leak.
std::string visible(const std::string& out) {
    std::string text;
    for (std::size_t i = 0; i < out.size(); ++i) {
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

TEST(FrameRenderer, AsciiTerminalGetsQuestionMarks) {
    Screen drawn;
    Screen screen;
    screen.cell(1, 1) = Cell{0x1B, attribute(7, 0)};
    screen.cell(1, 2) = Cell{0xDB, attribute(7, 0)};
    screen.cell(1, 3) = Cell{'k', attribute(7, 0)};
    screen.cell(1, 4) = Cell{0x00, attribute(7, 0)};
    EXPECT_EQ(visible(drawChanges(drawn, screen, Charset::Ascii)), "??k ");
    EXPECT_EQ(visible(drawChanges(drawn, screen, Charset::Utf8)), "\u2190\u2588k ");
}

TEST(FrameRenderer, LeavingResetsColoursAndShowsTheCursorBelowTheRows) {
    EXPECT_EQ(leaveFrame(), "\x1b[0m\x1b[25;1H\r\n\x1b[?25h");
}

TEST(Charset, LocaleVariablesDecideInTheirOrder) {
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
