#include "platform/frame_renderer.hpp"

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

// PC colour order (blue first) to ANSI order (red first).
constexpr std::array<int, 8> ansiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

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

// Where the terminal's cursor and colour are while a frame is drawn.
struct Pen {
    int row = 0;  // 0: unknown
    int column = 0;
    int attr = -1;  // -1: unknown
};

void drawCell(std::string& out, Pen& pen, int row, int column, const Cell& cell, Charset charset) {
    if (pen.row != row || pen.column != column) {
        appendMove(out, row, column);
    }
    if (pen.attr != cell.attr) {
        appendColour(out, cell.attr);
        pen.attr = cell.attr;
    }
    appendGlyph(out, cell.glyph, charset);
    pen.row = row;
    // After the last column the terminal's wrap rules vary: place it anew.
    pen.column = column < screenColumns ? column + 1 : 0;
}

void placeCursor(std::string& out, const Screen& screen) {
    appendMove(out, screen.cursorRow(), screen.cursorColumn());
}

}  // namespace

void appendGlyph(std::string& out, std::uint8_t glyph, Charset charset) {
    const char32_t code = cp437ToUnicode(glyph);
    if (charset == Charset::Utf8) {
        appendUtf8(out, code);
    } else if (code >= 0x20 && code < 0x7F) {
        out += static_cast<char>(code);
    } else if (code == 0xA0) {
        out += ' ';
    } else {
        out += '?';
    }
}

std::string drawFrame(const Screen& screen, Charset charset) {
    std::string out;
    out.reserve(std::size_t{screenRows} * screenColumns * 2);
    out += hideCursor;
    out += "\x1b[0m\x1b[H\x1b[2J";
    Pen pen;
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            drawCell(out, pen, row, column, screen.cell(row, column), charset);
        }
    }
    placeCursor(out, screen);
    if (screen.cursorVisible()) {
        out += showCursor;
    }
    return out;
}

std::string drawChanges(const Screen& drawn, const Screen& screen, Charset charset) {
    std::string cells;
    Pen pen;
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const Cell& cell = screen.cell(row, column);
            if (cell != drawn.cell(row, column)) {
                drawCell(cells, pen, row, column, cell, charset);
            }
        }
    }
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
        placeCursor(out, screen);
    }
    if (screen.cursorVisible() && hidden) {
        out += showCursor;
    } else if (!screen.cursorVisible() && !hidden) {
        out += hideCursor;
    }
    return out;
}

std::string leaveFrame() {
    std::string out = "\x1b[0m";
    appendMove(out, screenRows, 1);
    out += "\r\n";
    out += showCursor;
    return out;
}

}  // namespace sky::platform
