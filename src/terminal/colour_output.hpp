// The door's two ways of showing text, each to the caller's line and then to
// the local screen: texts with backtick colour codes, and plain texts in one
// colour, optionally at a cursor position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace sky::terminal {

struct Terminal;

struct ColourCode {
    char code;                  // the character after the backtick
    int colour;                 // PC colour number
    std::string_view sequence;  // sent after ESC
};

// The one mapping of code characters, colour numbers and ANSI sequences.
inline constexpr std::array<ColourCode, 15> colourTable{{
    {'1', 1, "[0;34;40m"},
    {'2', 2, "[0;32;40m"},
    {'3', 3, "[0;36;40m"},
    {'4', 4, "[0;31;40m"},
    {'5', 5, "[0;35;40m"},
    {'6', 6, "[0;33;40m"},
    {'7', 7, "[0;37;40m"},
    {'8', 8, "[1;30;40m"},
    {'9', 9, "[1;34;40m"},
    {'0', 10, "[1;32;40m"},
    {'!', 11, "[1;36;40m"},
    {'@', 12, "[1;31;40m"},
    {'#', 13, "[1;35;40m"},
    {'$', 14, "[1;33;40m"},
    {'%', 15, "[1;37;40m"},
}};

std::optional<ColourCode> colourForCode(char code);
// Colours 1 to 14 are themselves; anything else is bright white.
ColourCode colourForNumber(int colour);

void printCoded(Terminal& t, std::string_view text, bool lineEnd = true);

// printColour's arguments by name: a plain text in one colour, optionally at
// a cursor position (row and column 0 leave the cursor where it is).
struct ColourText {
    std::string_view text;
    std::int16_t colour = 15;
    bool lineEnd = false;
    std::int16_t row = 0;
    std::int16_t column = 0;
};

void printColour(Terminal& t, const ColourText& shown);

// One line of a screen kept as data: a colour-coded text shown by printCoded,
// or a plain text in one colour shown by printColour. Screens are tables of
// these, in the order they are shown.
struct ScreenText {
    enum class Kind : std::uint8_t { Coded, Plain };
    Kind kind = Kind::Coded;
    std::string_view text;
    std::int16_t colour = 15;
    bool lineEnd = true;
};

constexpr ScreenText coded(std::string_view text, bool lineEnd = true) {
    return {ScreenText::Kind::Coded, text, 15, lineEnd};
}
// A plain text in one colour, ending its line.
constexpr ScreenText line(std::string_view text, std::int16_t colour) {
    return {ScreenText::Kind::Plain, text, colour, true};
}
// A plain text in one colour that the next text continues.
constexpr ScreenText piece(std::string_view text, std::int16_t colour) {
    return {ScreenText::Kind::Plain, text, colour, false};
}

void printText(Terminal& t, const ScreenText& shown);
void printTexts(Terminal& t, std::span<const ScreenText> texts);

// Writes on the local screen only, sounding the bell for BEL.
void localWrite(Terminal& t, std::string_view text);
// Local-only texts, as the start-up and the file checks show them; a colour
// of -1 keeps the one in use.
void localText(Terminal& t, std::string_view text, int colour = -1);
void localLine(Terminal& t, std::string_view text, int colour = -1);

}  // namespace sky::terminal
