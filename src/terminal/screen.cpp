#include "terminal/screen.hpp"

#include <algorithm>

namespace sky::terminal {

namespace {

int clampRow(int row) {
    return std::clamp(row, 1, screenRows);
}
int clampColumn(int column) {
    return std::clamp(column, 1, screenColumns);
}

std::size_t indexOf(int row, int column) {
    return static_cast<std::size_t>(clampRow(row) - 1) * screenColumns +
           static_cast<std::size_t>(clampColumn(column) - 1);
}

}  // namespace

Screen::Screen() = default;

Cell& Screen::cell(int row, int column) {
    return cells_[indexOf(row, column)];
}

const Cell& Screen::cell(int row, int column) const {
    return cells_[indexOf(row, column)];
}

int Screen::cursorColumn() const {
    return std::min(column_, screenColumns);
}

void Screen::setColour(int foreground, int background) {
    attr_ = attribute(foreground, background);
}

void Screen::setWindow(int top, int bottom) {
    top_ = clampRow(std::min(top, bottom));
    bottom_ = clampRow(std::max(top, bottom));
    row_ = top_;
    column_ = 1;
}

void Screen::fillRows(int top, int bottom, Cell blank) {
    // Rows lie one after another: one row is filled, then copied, which the
    // compiler turns into block moves (a fill of two-byte cells it does not).
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(indexOf(top, 1));
    std::fill_n(first, screenColumns, blank);
    for (int row = top + 1; row <= bottom; ++row) {
        std::copy_n(first, screenColumns, first + static_cast<std::ptrdiff_t>(row - top) * screenColumns);
    }
}

void Screen::clearWindow() {
    fillRows(top_, bottom_, Cell{' ', attr_});
    row_ = top_;
    column_ = 1;
}

void Screen::clearAll() {
    cells_.fill(Cell{' ', attr_});
    row_ = 1;
    column_ = 1;
}

void Screen::locate(int row, int column) {
    row_ = clampRow(row);
    column_ = clampColumn(column);
}

void Screen::scrollUp(int top, int bottom, std::uint8_t fill) {
    top = clampRow(top);
    bottom = clampRow(bottom);
    // Rows lie one after another: the rows below the top move up in one
    // copy, which keeps a burst of thousands of local lines cheap.
    const auto rowStart = [this](int row) {
        return cells_.begin() + static_cast<std::ptrdiff_t>(indexOf(row, 1));
    };
    if (top < bottom) {
        std::copy(rowStart(top + 1), rowStart(bottom) + screenColumns, rowStart(top));
    }
    std::fill_n(rowStart(bottom), screenColumns, Cell{' ', fill});
}

void Screen::lineFeed() {
    // A cursor left outside the window (the status rows) steps down freely.
    if (row_ == bottom_) {
        scrollUp(top_, bottom_, attr_);
    } else if (row_ < screenRows) {
        ++row_;
    }
}

void Screen::newLine() {
    lineFeed();
    column_ = 1;
}

void Screen::advance() {
    ++column_;  // past the last column the wrap waits for the next glyph
}

void Screen::put(std::uint8_t glyph) {
    if (column_ > screenColumns) {
        newLine();
    }
    // The cursor is always on the screen here: no clamping, as every byte
    // shown comes this way.
    cells_[static_cast<std::size_t>(row_ - 1) * screenColumns + static_cast<std::size_t>(column_ - 1)] =
        Cell{glyph, attr_};
    advance();
}

void Screen::padTo(int column) {
    column = clampColumn(column);
    if (column_ > column) {
        newLine();
    }
    while (column_ < column) {
        put(' ');
    }
}

void Screen::write(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= ' ') {
            put(byte);
            continue;
        }
        switch (byte) {
            case 7:
                break;
            case 8:
                column_ = std::max(1, std::min(column_, screenColumns) - 1);
                break;
            case 9:
                padTo(std::min(screenColumns, ((cursorColumn() - 1) / 8 + 1) * 8 + 1));
                break;
            case 10:
            case 13:
                newLine();
                break;
            case 12:
                clearWindow();
                break;
            default:
                put(byte);
                break;
        }
    }
}

std::string Screen::rowText(int row) const {
    std::string text;
    text.reserve(screenColumns);
    for (int column = 1; column <= screenColumns; ++column) {
        text.push_back(static_cast<char>(cell(row, column).glyph));
    }
    return text;
}

}  // namespace sky::terminal
