// The node's local screen as a plain value: 80 x 25 cells of a CP437 byte and
// a PC attribute, a cursor, a scrolling text window and the colour in use. No
// I/O: the console device draws it. Rows and columns are 1-based.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sky::terminal {

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;

// Attribute byte: background in the high nibble, foreground in the low one.
constexpr std::uint8_t attribute(int foreground, int background) {
    return static_cast<std::uint8_t>(((background & 15) << 4) | (foreground & 15));
}

struct Cell {
    std::uint8_t glyph = ' ';
    std::uint8_t attr = attribute(7, 0);
    friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
public:
    Screen();

    // Text output the way the BASIC console writes it: printable bytes at the
    // cursor in the current colour, CR and LF as line ends, BS back one
    // column, TAB to the next multiple of 8, FF clears the window. BEL is the
    // writer's business (it has the speaker), so it leaves no mark here.
    void write(std::string_view text);
    void put(std::uint8_t glyph);  // one cell, no control meaning
    void newLine();
    // Blanks up to `column`; past it already, column `column` of the next row.
    void padTo(int column);

    void setColour(int foreground, int background);
    std::uint8_t colour() const { return attr_; }

    void setWindow(int top, int bottom);  // also homes the cursor in it
    int windowTop() const { return top_; }
    int windowBottom() const { return bottom_; }
    void clearWindow();  // blanks in the current colour, cursor home
    void clearAll();     // the whole screen, cursor to row 1, column 1

    void locate(int row, int column);
    int cursorRow() const { return row_; }
    int cursorColumn() const;
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    bool cursorVisible() const { return cursorVisible_; }

    // Primitives for the ANSI console, which ignores the text window.
    Cell& cell(int row, int column);
    const Cell& cell(int row, int column) const;
    void scrollUp(int top, int bottom, std::uint8_t fill);

    // The glyphs of one row, for tests and diagnostics.
    std::string rowText(int row) const;

    friend bool operator==(const Screen&, const Screen&) = default;

private:
    void fillRows(int top, int bottom, Cell blank);
    void advance();
    void lineFeed();

    std::array<Cell, static_cast<std::size_t>(screenRows) * screenColumns> cells_{};
    int row_ = 1;
    int column_ = 1;  // screenColumns + 1 while a wrap is pending
    int top_ = 1;
    int bottom_ = screenRows;
    std::uint8_t attr_ = attribute(7, 0);
    bool cursorVisible_ = true;
};

}  // namespace sky::terminal
