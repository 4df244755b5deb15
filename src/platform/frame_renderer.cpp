#include "platform/frame_renderer.hpp"

#include <algorithm>
#include <array>

#include "platform/cp437.hpp"

namespace sky::platform {

using terminal::Cell;
using terminal::Screen;
using terminal::screenColumns;
using terminal::screenRows;

namespace {

constexpr std::string_view hideCursor = "\x1b[?25l";
constexpr std::string_view showCursor = "\x1b[?25h";
constexpr std::string_view lineSetOn = "\x1b(0";
constexpr std::string_view lineSetOff = "\x1b(B";

// PC colour order (blue first) to ANSI order (red first).
constexpr std::array<int, 8> ansiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Model rows and columns as the terminal shows them.
struct Mapping {
    int firstRow;    // the model row drawn on the terminal's first
    int lastColumn;  // the last model column drawn
    explicit Mapping(Viewport view)
        : firstRow(1 + std::max(0, screenRows - std::max(view.rows, 2))),
          lastColumn(std::clamp(view.columns, 1, screenColumns)) {}
    int terminalRow(int row) const { return row - firstRow + 1; }
};

void appendNumber(std::string& out, int n) {
    out += std::to_string(n);
}

void appendMove(std::string& out, int row, int column) {
    out += "\x1b[";
    appendNumber(out, row);
    out += ';';
    appendNumber(out, column);
    out += 'H';
}

void appendColour(std::string& out, std::uint8_t attr) {
    const int fg = attr & 15;
    const int bg = attr >> 4;
    out += "\x1b[0;";
    appendNumber(out, (fg < 8 ? 30 : 90) + ansiOrder[static_cast<std::size_t>(fg & 7)]);
    out += ';';
    appendNumber(out, (bg < 8 ? 40 : 100) + ansiOrder[static_cast<std::size_t>(bg & 7)]);
    out += 'm';
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Where the terminal's cursor, colour and character set are while a frame
// is drawn. Every text ends with the ASCII set chosen, so a door that dies
// mid-visit never leaves the terminal drawing lines.
struct Pen {
    int row = 0;  // 0: unknown
    int column = 0;
    int attr = -1;  // -1: unknown
    bool lineSet = false;
};

void appendGlyph(std::string& out, Pen& pen, std::uint8_t glyph, Charset charset) {
    if (charset == Charset::Utf8) {
        appendUtf8(out, cp437ToUnicode(glyph));
        return;
    }
    const AsciiGlyph shown = asciiGlyph(glyph);
    if (shown.lineDrawing != pen.lineSet) {
        out += shown.lineDrawing ? lineSetOn : lineSetOff;
        pen.lineSet = shown.lineDrawing;
    }
    out += shown.character;
}

void endText(std::string& out, Pen& pen) {
    if (pen.lineSet) {
        out += lineSetOff;
        pen.lineSet = false;
    }
}

void drawCell(std::string& out, Pen& pen, const Mapping& map, int row, int column, const Cell& cell,
              Charset charset) {
    const int shownRow = map.terminalRow(row);
    if (pen.row != shownRow || pen.column != column) {
        appendMove(out, shownRow, column);
    }
    if (pen.attr != cell.attr) {
        appendColour(out, cell.attr);
        pen.attr = cell.attr;
    }
    appendGlyph(out, pen, cell.glyph, charset);
    pen.row = shownRow;
    // After the last column the terminal's wrap rules vary: place it anew.
    pen.column = column < map.lastColumn ? column + 1 : 0;
}

void placeCursor(std::string& out, const Screen& screen, const Mapping& map) {
    appendMove(out, std::max(1, map.terminalRow(screen.cursorRow())),
               std::min(screen.cursorColumn(), map.lastColumn));
}

}  // namespace

std::string drawFrame(const Screen& screen, Charset charset, Viewport view) {
    const Mapping map(view);
    std::string out;
    out.reserve(std::size_t{screenRows} * screenColumns * 2);
    out += hideCursor;
    out += "\x1b[0m";
    out += lineSetOff;
    out += "\x1b[H\x1b[2J";
    Pen pen;
    for (int row = map.firstRow; row <= screenRows; ++row) {
        for (int column = 1; column <= map.lastColumn; ++column) {
            drawCell(out, pen, map, row, column, screen.cell(row, column), charset);
        }
    }
    endText(out, pen);
    placeCursor(out, screen, map);
    if (screen.cursorVisible()) {
        out += showCursor;
    }
    return out;
}

std::string drawChanges(const Screen& drawn, const Screen& screen, Charset charset, Viewport view) {
    const Mapping map(view);
    std::string cells;
    Pen pen;
    for (int row = map.firstRow; row <= screenRows; ++row) {
        for (int column = 1; column <= map.lastColumn; ++column) {
            const Cell& cell = screen.cell(row, column);
            if (cell != drawn.cell(row, column)) {
                drawCell(cells, pen, map, row, column, cell, charset);
            }
        }
    }
    endText(cells, pen);
    const bool moved =
        drawn.cursorRow() != screen.cursorRow() || drawn.cursorColumn() != screen.cursorColumn();
    std::string out;
    // The cursor hides while cells change so it does not flit about.
    const bool hidden = !drawn.cursorVisible() || !cells.empty();
    if (!cells.empty() && drawn.cursorVisible()) {
        out += hideCursor;
    }
    out += cells;
    if (!cells.empty() || moved) {
        placeCursor(out, screen, map);
    }
    if (screen.cursorVisible() && hidden) {
        out += showCursor;
    } else if (!screen.cursorVisible() && !hidden) {
        out += hideCursor;
    }
    return out;
}

std::string leaveFrame(Viewport view) {
    const Mapping map(view);
    std::string out = "\x1b[0m";
    out += lineSetOff;
    appendMove(out, map.terminalRow(screenRows), 1);
    out += "\r\n";
    out += showCursor;
    return out;
}

}  // namespace sky::platform
