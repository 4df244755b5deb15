// A small terminal for the renderer tests: it applies cursor moves, clears,
// line-set switches and glyphs to a grid of a given size the way xterm does
// (moves clamp to the screen, a glyph past the last column wraps, a line
// feed on the last row scrolls), so a test sees what the sysop would.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace sky::platform::testing {

class TerminalGrid {
public:
    TerminalGrid(int rows, int columns)
        : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows), blankRow()) {}

    void feed(std::string_view out) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const char c = out[i];
            if (c == '\x1b' && i + 2 < out.size() && out[i + 1] == '(') {
                lineSet_ = out[i + 2] == '0';
                i += 2;
            } else if (c == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
                std::size_t end = i + 2;
                while (end < out.size() && !(out[end] >= 0x40 && out[end] <= 0x7E)) {
                    ++end;
                }
                control(out.substr(i + 2, end - i - 2), end < out.size() ? out[end] : '\0');
                i = end;
            } else if (c == '\r') {
                column_ = 1;
            } else if (c == '\n') {
                lineFeed();
            } else if (static_cast<unsigned char>(c) >= 0x20) {
                put(lineSet_ ? static_cast<char>(c - 0x20) : c);  // line-set glyphs kept apart
            }
        }
    }

    // The glyphs of a row; those of the line-drawing set are kept 0x20 lower
    // (its letters in upper case), so a test can tell them from ASCII.
    std::string row(int r) const { return cells_[static_cast<std::size_t>(r - 1)]; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }

private:
    std::string blankRow() const { return std::string(static_cast<std::size_t>(columns_), ' '); }

    void control(std::string_view params, char final) {
        if (final == 'H') {
            const auto semicolon = params.find(';');
            const int r = params.empty() ? 1 : std::stoi(std::string(params.substr(0, semicolon)));
            const int c = semicolon == std::string_view::npos
                              ? 1
                              : std::stoi(std::string(params.substr(semicolon + 1)));
            row_ = std::clamp(r, 1, rows_);
            column_ = std::clamp(c, 1, columns_);
            pending_ = false;
        } else if (final == 'J' && params == "2") {
            std::fill(cells_.begin(), cells_.end(), blankRow());
        }
    }

    void lineFeed() {
        pending_ = false;
        if (row_ == rows_) {
            cells_.erase(cells_.begin());
            cells_.push_back(blankRow());
        } else {
            ++row_;
        }
    }

    void put(char glyph) {
        if (pending_) {
            column_ = 1;
            lineFeed();
        }
        cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = glyph;
        if (column_ == columns_) {
            pending_ = true;
        } else {
            ++column_;
        }
    }

    int rows_;
    int columns_;
    std::vector<std::string> cells_;
    int row_ = 1;
    int column_ = 1;
    bool pending_ = false;
    bool lineSet_ = false;
};

}  // namespace sky::platform::testing
