// A small terminal for the renderer tests: it applies cursor moves, clears,
// colours, scroll margins, line-set switches and glyphs to a grid of a given
// size the way xterm does (moves clamp to the screen, a glyph past the last
// column wraps, a line feed on the bottom margin scrolls the rows between
// the margins), so a test sees what the sysop would.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sky::platform::testing {

class TerminalGrid {
public:
    TerminalGrid(int rows, int columns)
        : rows_(rows),
          columns_(columns),
          cells_(static_cast<std::size_t>(rows), blankRow()),
          colours_(static_cast<std::size_t>(rows), colourRow()),
          bottom_(rows) {}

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
    // The SGR foreground and background codes a cell was written or erased
    // with (39 and 49 for the defaults).
    std::pair<int, int> colours(int r, int c) const {
        return colours_[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
    }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }

private:
    using Colours = std::pair<int, int>;
    std::string blankRow() const { return std::string(static_cast<std::size_t>(columns_), ' '); }
    std::vector<Colours> colourRow() const {
        return std::vector<Colours>(static_cast<std::size_t>(columns_), {39, pen_.second});
    }

    void colour(std::string_view params) {
        std::size_t at = 0;
        do {
            const std::size_t end = std::min(params.find(';', at), params.size());
            const int code = end == at ? 0 : std::stoi(std::string(params.substr(at, end - at)));
            if (code == 0) {
                pen_ = {39, 49};
            } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
                pen_.first = code;
            } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
                pen_.second = code;
            }
            at = end + 1;
        } while (at <= params.size());
    }

    void margins(std::string_view params) {
        const auto semicolon = params.find(';');
        top_ = params.empty() ? 1 : std::stoi(std::string(params.substr(0, semicolon)));
        bottom_ = semicolon == std::string_view::npos ? rows_
                                                      : std::stoi(std::string(params.substr(semicolon + 1)));
        top_ = std::clamp(top_, 1, rows_);
        bottom_ = std::clamp(bottom_, top_, rows_);
        row_ = 1;
        column_ = 1;
        pending_ = false;
    }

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
            std::fill(colours_.begin(), colours_.end(), colourRow());
        } else if (final == 'm') {
            colour(params);
        } else if (final == 'r') {
            margins(params);
        }
    }

    void lineFeed() {
        pending_ = false;
        if (row_ == bottom_) {
            const auto top = static_cast<std::ptrdiff_t>(top_ - 1);
            const auto bottom = static_cast<std::ptrdiff_t>(bottom_);
            cells_.erase(cells_.begin() + top);
            cells_.insert(cells_.begin() + bottom - 1, blankRow());
            colours_.erase(colours_.begin() + top);
            colours_.insert(colours_.begin() + bottom - 1, colourRow());
        } else if (row_ < rows_) {
            ++row_;
        }
    }

    void put(char glyph) {
        if (pending_) {
            column_ = 1;
            lineFeed();
        }
        cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = glyph;
        colours_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = pen_;
        if (column_ == columns_) {
            pending_ = true;
        } else {
            ++column_;
        }
    }

    int rows_;
    int columns_;
    Colours pen_{39, 49};  // before the rows, which are erased in its colours
    std::vector<std::string> cells_;
    std::vector<std::vector<Colours>> colours_;
    int top_ = 1;
    int bottom_;
    int row_ = 1;
    int column_ = 1;
    bool pending_ = false;
    bool lineSet_ = false;
};

}  // namespace sky::platform::testing
