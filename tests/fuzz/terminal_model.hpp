// A strict model of the sysop's terminal for the renderer fuzzer: it knows
// exactly the sequences the renderer may send (cursor moves, clear, colours,
// scroll margins, cursor shown or hidden, line-drawing set on and off) and
// fails on any other escape or control byte, so nothing else can slip
// through to a real terminal. Moves clamp, a glyph past the last column
// wraps and a line feed on the bottom margin scrolls the margins, as in xterm.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"

namespace sky::fuzz {

// The default cell, a grey blank on black, is also what a clear or a scroll leaves behind. In
// `attr` the high four bits are the background and the low four the foreground.
struct TerminalCell {
    char32_t code = U' ';
    bool lineSet = false;
    std::uint8_t attr = 0x07;  // PC attribute
};

// Cursor, margins, colours, character set and a waiting wrap carry over from one feed to the next,
// so changes can be fed after a whole frame. A sequence or UTF-8 character must still be whole
// within a single feed.
class TerminalModel {
public:
    // Both sizes must be at least 1, since the cursor moves clamp to 1..rows and 1..columns.
    TerminalModel(int rows, int columns)
        : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)), bottom_(rows) {}

    void feed(std::string_view out) {
        for (std::size_t i = 0; i < out.size();) {
            const auto byte = static_cast<std::uint8_t>(out[i]);
            if (byte == 0x1b) {
                i = escape(out, i + 1);
            } else if (byte == '\r') {
                // A return also drops a waiting wrap; otherwise the next glyph would land one row
                // too low.
                column_ = 1;
                pending_ = false;
                ++i;
            } else if (byte == '\n') {
                lineFeed();
                ++i;
            } else {
                require(byte >= 0x20 && byte != 0x7f, "no control byte reaches the sysop's terminal");
                i = glyph(out, i);
            }
        }
    }

    // Rows and columns count from 1 and are not checked here. On 80 columns, row 2, column 3 is
    // index 82.
    const TerminalCell& cell(int row, int column) const {
        return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
    }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int cursorRow() const { return row_; }
    // After a glyph in the last column this stays at that column until the wrap happens.
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }

private:
    // Takes the index just past ESC and returns the one just past the sequence, where feed goes
    // on.
    std::size_t escape(std::string_view out, std::size_t i) {
        require(i < out.size(), "an escape sequence is whole");
        if (out[i] == '(') {
            require(i + 1 < out.size() && (out[i + 1] == '0' || out[i + 1] == 'B'), "a known character set");
            lineSet_ = out[i + 1] == '0';
            return i + 2;
        }
        require(out[i] == '[', "only CSI and character set sequences");
        std::size_t end = i + 1;
        while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) != 0 ||
                                    out[end] == ';' || out[end] == '?')) {
            ++end;
        }
        require(end < out.size(), "a control sequence is whole");
        control(out.substr(i + 1, end - i - 1), out[end]);
        return end + 1;
    }

    // An empty parameter reads as 0: "12;5" gives {12, 5}, ";5" gives {0, 5} and "" gives {0}, so
    // values[0] always exists. The cap keeps a long run of digits from overflowing int.
    static std::vector<int> numbers(std::string_view params) {
        std::vector<int> values{0};
        for (const char c : params) {
            if (c == ';') {
                values.push_back(0);
            } else {
                values.back() = std::min(values.back() * 10 + (c - '0'), 100000);
            }
        }
        return values;
    }

    void control(std::string_view params, char final) {
        // This comes before the check for '?', because the cursor's mode is the one sequence that
        // may carry it.
        if (final == 'l' || final == 'h') {
            require(params == "?25", "only the cursor is shown or hidden");
            cursorVisible_ = final == 'h';
            return;
        }
        require(params.find('?') == std::string_view::npos, "no private modes but the cursor's");
        const std::vector<int> values = numbers(params);
        if (final == 'H') {
            row_ = std::clamp(values[0] == 0 ? 1 : values[0], 1, rows_);
            const int column = values.size() > 1 ? values[1] : 1;
            column_ = std::clamp(column == 0 ? 1 : column, 1, columns_);
            pending_ = false;
        } else if (final == 'J') {
            require(values[0] == 2, "only whole-screen clears");
            // The cursor, margins and current colours stay as they are.
            std::fill(cells_.begin(), cells_.end(), TerminalCell{});
        } else if (final == 'm') {
            // Values apply from left to right, and a bare "m" arrives as a single 0, the reset.
            for (const int value : values) {
                graphicRendition(value);
            }
        } else if (final == 'r') {
            // Setting the margins homes the cursor.
            top_ = params.empty() ? 1 : std::clamp(values[0] == 0 ? 1 : values[0], 1, rows_);
            // The top is settled first because it is the lower bound here: the margins can never
            // cross, which the scroll in lineFeed relies on.
            bottom_ = params.empty() || values.size() < 2 ? rows_ : std::clamp(values[1], top_, rows_);
            row_ = 1;
            column_ = 1;
            pending_ = false;
        } else {
            require(false, "only moves, clears and colours");
        }
    }

    void graphicRendition(int value) {
        // ANSI colour order (red first) to PC order (blue first), and back.
        static constexpr std::array<int, 8> pcOrder = {0, 4, 2, 6, 1, 5, 3, 7};
        auto foreground = attr_ & 15;
        auto background = attr_ >> 4;
        if (value == 0) {
            foreground = 7;
            background = 0;
        } else if (value >= 30 && value <= 37) {
            foreground = pcOrder[static_cast<std::size_t>(value - 30)];
        } else if (value >= 90 && value <= 97) {
            foreground = pcOrder[static_cast<std::size_t>(value - 90)] + 8;
        } else if (value >= 40 && value <= 47) {
            background = pcOrder[static_cast<std::size_t>(value - 40)];
        } else if (value >= 100 && value <= 107) {
            background = pcOrder[static_cast<std::size_t>(value - 100)] + 8;
        } else {
            require(false, "only the sixteen colours");
        }
        // From 0x07, value 31 gives foreground 4 (0x04), then 44 gives background 1 (0x14).
        attr_ = static_cast<std::uint8_t>((background << 4) | foreground);
    }

    std::size_t glyph(std::string_view out, std::size_t i) {
        const auto lead = static_cast<std::uint8_t>(out[i]);
        char32_t code = lead;
        std::size_t length = 1;
        if (lead >= 0x80) {
            // Leads 0xC0 and 0xC1 could only begin overlong forms, and 0xF0 upwards begins four
            // bytes.
            require(lead >= 0xC2 && lead <= 0xEF, "UTF-8 of the PC's glyphs takes two or three bytes");
            length = lead < 0xE0 ? 2 : 3;
            require(i + length <= out.size(), "a UTF-8 character is whole");
            code = lead & (length == 2 ? 0x1Fu : 0x0Fu);
            for (std::size_t k = 1; k < length; ++k) {
                const auto next = static_cast<std::uint8_t>(out[i + k]);
                require((next & 0xC0) == 0x80, "UTF-8 continuation bytes");
                // Each continuation byte adds six bits: E2 95 90 goes 0x2, 0x95, 0x2550.
                code = (code << 6) | (next & 0x3Fu);
            }
        }
        put({code, lineSet_, attr_});
        return i + length;
    }

    // The wrap waits for the next glyph: on 80 columns the 80th leaves the cursor at column 80,
    // and the 81st moves to column 1 of the next row first. Filling the bottom right corner
    // therefore scrolls nothing by itself.
    void put(const TerminalCell& shown) {
        if (pending_) {
            column_ = 1;
            lineFeed();
        }
        cells_[static_cast<std::size_t>((row_ - 1) * columns_ + column_ - 1)] = shown;
        if (column_ == columns_) {
            pending_ = true;
        } else {
            ++column_;
        }
    }

    void lineFeed() {
        pending_ = false;
        // Only the bottom margin scrolls. Below it the cursor moves down and stops at the last
        // row.
        if (row_ != bottom_) {
            row_ = std::min(row_ + 1, rows_);
            return;
        }
        const auto first = cells_.begin() + static_cast<std::ptrdiff_t>((top_ - 1) * columns_);
        const auto last = cells_.begin() + static_cast<std::ptrdiff_t>(bottom_ * columns_);
        // The move returns the start of the bottom margin's row, which is then blanked. With
        // margins 2 and 5, rows 3 to 5 move to 2 to 4 and row 5 is cleared; with equal margins
        // nothing moves and that row is cleared.
        std::fill(std::move(first + columns_, last, first), last, TerminalCell{});
    }

    int rows_;
    int columns_;
    std::vector<TerminalCell> cells_;
    int row_ = 1;
    int column_ = 1;
    int top_ = 1;
    int bottom_;
    // True only while the cursor is at the last column with a glyph just put there; every cursor
    // move and line feed clears it.
    bool pending_ = false;
    std::uint8_t attr_ = 0x07;
    bool lineSet_ = false;
    bool cursorVisible_ = true;
};

}  // namespace sky::fuzz
