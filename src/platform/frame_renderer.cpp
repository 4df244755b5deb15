#include "platform/frame_renderer.hpp"

#include <algorithm>
#include <array>

#include "platform/frame_scroll.hpp"
#include "terminal/cp437.hpp"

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

int foregroundCode(int attr) {
    const int fg = attr & 15;
    return (fg < 8 ? 30 : 90) + ansiOrder[static_cast<std::size_t>(fg & 7)];
}

int backgroundCode(int attr) {
    const int bg = attr >> 4;
    return (bg < 8 ? 40 : 100) + ansiOrder[static_cast<std::size_t>(bg & 7)];
}

// From an unknown state every attribute is reset; after that only the half
// that changes is sent.
void appendColour(std::string& out, int from, std::uint8_t attr) {
    out += "\x1b[";
    if (from < 0) {
        out += "0;";
    }
    const bool foreground = from < 0 || (from & 15) != (attr & 15);
    const bool background = from < 0 || (from >> 4) != (attr >> 4);
    if (foreground) {
        appendNumber(out, foregroundCode(attr));
    }
    if (foreground && background) {
        out += ';';
    }
    if (background) {
        appendNumber(out, backgroundCode(attr));
    }
    out += 'm';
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
        out += terminal::cp437Utf8(glyph);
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

// A blank shows only its background.
bool blankIn(const Cell& cell, int attr) {
    return cell.glyph == ' ' && attr >= 0 && (attr >> 4) == (cell.attr >> 4);
}

bool looksSame(const Cell& shown, const Cell& cell) {
    return shown == cell || (shown.glyph == ' ' && blankIn(cell, shown.attr));
}

void drawCell(std::string& out, Pen& pen, const Mapping& map, int row, int column, const Cell& cell,
              Charset charset) {
    const int shownRow = map.terminalRow(row);
    if (pen.row != shownRow || pen.column != column) {
        appendMove(out, shownRow, column);
    }
    if (pen.attr != cell.attr && !blankIn(cell, pen.attr)) {
        appendColour(out, pen.attr, cell.attr);
        pen.attr = cell.attr;
    }
    appendGlyph(out, pen, cell.glyph, charset);
    pen.row = shownRow;
    // After the last column the terminal's wrap rules vary: place it anew.
    pen.column = column < map.lastColumn ? column + 1 : 0;
}

// Cells this short a way ahead on the pen's row are written again rather
// than jumped over, when that costs a byte each.
constexpr int longestRewrite = 4;

bool rewritable(const Pen& pen, const Cell& cell) {
    return cell.glyph >= 0x20 && cell.glyph < 0x7F && !pen.lineSet &&
           (cell.attr == pen.attr || blankIn(cell, pen.attr));
}

void rewriteGap(std::string& out, Pen& pen, const Mapping& map, int row, int column, const Screen& screen,
                Charset charset) {
    if (pen.row != map.terminalRow(row) || pen.column == 0 || column <= pen.column ||
        column - pen.column > longestRewrite) {
        return;
    }
    for (int c = pen.column; c < column; ++c) {
        if (!rewritable(pen, screen.cell(row, c))) {
            return;
        }
    }
    for (int c = pen.column; c < column; ++c) {
        drawCell(out, pen, map, row, c, screen.cell(row, c), charset);
    }
}

void placeCursor(std::string& out, const Screen& screen, const Mapping& map) {
    appendMove(out, std::max(1, map.terminalRow(screen.cursorRow())),
               std::min(screen.cursorColumn(), map.lastColumn));
}

// What the terminal shows while a frame is worked out: the last frame's
// cells, moved along with any scroll, and rows whose content is unknown.
struct Shown {
    explicit Shown(const Screen& drawn) : cells(drawn) {}
    Screen cells;
    std::array<bool, screenRows + 1> stale{};
};

// Scrolls the terminal's rows within a margin set for the purpose, by line
// feeds at its foot, which every VT100 descendant understands.
void scrollShown(std::string& out, Pen& pen, const Mapping& map, const Scroll& scroll, Shown& shown) {
    out += "\x1b[";
    appendNumber(out, map.terminalRow(scroll.top));
    out += ';';
    appendNumber(out, map.terminalRow(scroll.bottom));
    out += 'r';
    appendMove(out, map.terminalRow(scroll.bottom), 1);
    out.append(static_cast<std::size_t>(scroll.lines), '\n');
    out += "\x1b[r";
    pen.row = 0;
    pen.column = 0;
    for (int row = scroll.top; row <= scroll.bottom; ++row) {
        const int from = row + scroll.lines;
        if (from <= scroll.bottom) {
            Cell* target = &shown.cells.cell(row, 1);
            const Cell* source = &shown.cells.cell(from, 1);
            std::copy(source, source + screenColumns, target);
        } else {
            // Whatever the terminal filled the new rows with.
            shown.stale[static_cast<std::size_t>(row)] = true;
        }
    }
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
    Shown shown(drawn);
    if (const auto scroll = findScroll(drawn, screen, map.firstRow)) {
        scrollShown(cells, pen, map, *scroll, shown);
    }
    for (int row = map.firstRow; row <= screenRows; ++row) {
        const bool stale = shown.stale[static_cast<std::size_t>(row)];
        if (!stale && sameRow(screen, row, shown.cells, row)) {
            continue;
        }
        for (int column = 1; column <= map.lastColumn; ++column) {
            const Cell& cell = screen.cell(row, column);
            if (stale || !looksSame(shown.cells.cell(row, column), cell)) {
                rewriteGap(cells, pen, map, row, column, screen, charset);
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
