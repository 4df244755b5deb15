/*
 * Feeds the door's bytes to a libvterm terminal and reads the resulting grid back as UTF-8 text
 * and PC colours. feed gathers an escape sequence in sequence_ until it is complete, turns CP437
 * bytes into UTF-8 and hands everything to pass, the one way into libvterm. On the reading side,
 * rowText and dump are built on cell, which changes 1-based positions to libvterm's 0-based ones
 * and maps the colours.
 */
#include "screens/caller_terminal.hpp"

#include <vterm.h>

#include <array>
#include <stdexcept>

#include "terminal/cp437.hpp"

namespace sky::testing {

namespace {

constexpr char esc = '\x1b';
constexpr char formFeed = '\x0c';

// ANSI colour order (red before blue) to the PC's.
constexpr std::array<int, 8> pcColour{0, 4, 2, 6, 1, 5, 3, 7};

// ANSI and the PC swap the red and blue bits, while bit 3 means bright in both: ANSI 9, bright
// red, becomes 4 | 8 = 12. Default, RGB and higher palette colours give the fallback.
int colourOf(const VTermColor& colour, int fallback) {
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
        const int index = colour.indexed.idx;
        return pcColour[static_cast<std::size_t>(index & 7)] | (index & 8);
    }
    return fallback;
}

constexpr char hexDigit(int value) {
    return "0123456789ABCDEF"[value & 15];
}

// U+2591, the light shade, takes the three-byte branch and becomes E2 96 91.
std::string utf8(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

CallerTerminal::CallerTerminal() : vt_(vterm_new(rows, columns)) {
    if (vt_ == nullptr) {
        throw std::runtime_error("libvterm could not make a terminal");
    }
    vterm_set_utf8(vt_, 1);
    // Makes bold move colours 0 to 7 up to 8 to 15, so ESC[1;30m reads back as dark grey. Bold on
    // the default colour is not covered by this and is handled in cell.
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
    vterm_screen_reset(vterm_obtain_screen(vt_), 1);
}

CallerTerminal::~CallerTerminal() {
    vterm_free(vt_);
}

void CallerTerminal::pass(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

void CallerTerminal::feed(std::string_view bytes) {
    for (const char byte : bytes) {
        if (!sequence_.empty()) {
            sequence_ += byte;
            const auto last = static_cast<unsigned char>(byte);
            // '[' itself lies in the range of final bytes, 0x40 to 0x7E, so the second byte is
            // judged separately: anything but '[' completes a two-byte sequence there.
            const bool csi = sequence_.size() >= 2 && sequence_[1] == '[';
            // A sequence that never ends goes through as it is, as garbage.
            const bool done =
                sequence_.size() == 2 ? !csi : (last >= 0x40 && last <= 0x7E) || sequence_.size() > 32;
            if (done) {
                pass(sequence_);
                // ANSI.SYS homes the cursor on a clear; a VT100 does not.
                if (sequence_ == "\x1b[2J") {
                    pass("\x1b[H");
                }
                sequence_.clear();
            }
        } else if (byte == esc) {
            sequence_ = byte;
        } else if (byte == formFeed) {
            pass("\x1b[2J\x1b[H");
        } else if (static_cast<unsigned char>(byte) >= 0x80) {
            // libvterm was set to UTF-8, so a raw high byte would be misread. Bytes below 0x80 go
            // through unchanged, which keeps CR, backspace and BEL working as controls.
            pass(utf8(terminal::cp437ToUnicode(static_cast<std::uint8_t>(byte))));
        } else {
            pass(std::string_view(&byte, 1));
        }
    }
}

TerminalCell CallerTerminal::cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row - 1, column - 1}, &cell);
    TerminalCell out;
    // A cell that was never written holds 0 and is read as a blank.
    out.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    out.foreground = colourOf(cell.fg, cell.attrs.bold ? 15 : 7);
    out.background = colourOf(cell.bg, 0);
    if (cell.attrs.reverse) {
        std::swap(out.foreground, out.background);
    }
    return out;
}

std::string CallerTerminal::rowText(int row) const {
    std::u32string glyphs;
    for (int column = 1; column <= columns; ++column) {
        glyphs += cell(row, column).glyph;
    }
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
    // erased and the text is empty.
    glyphs.erase(glyphs.find_last_not_of(U' ') + 1);
    std::string text;
    for (const char32_t glyph : glyphs) {
        text += utf8(glyph);
    }
    return text;
}

int CallerTerminal::cursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int CallerTerminal::cursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

std::string CallerTerminal::dump() const {
    std::string out;
    for (int row = 1; row <= rows; ++row) {
        std::string glyphs;
        std::string foreground;
        std::string background;
        bool coloured = false;
        for (int column = 1; column <= columns; ++column) {
            const TerminalCell c = cell(row, column);
            glyphs += utf8(c.glyph);
            // A blank on a coloured background keeps its digit; the dot is for blanks on black.
            foreground += c.glyph == U' ' && c.background == 0 ? '.' : hexDigit(c.foreground);
            background += hexDigit(c.background);
            coloured = coloured || c.background != 0;
        }
        out += glyphs + "|" + foreground;
        if (coloured) {
            out += "|" + background;
        }
        out += "\n";
    }
    out += "cursor " + std::to_string(cursorRow()) + "," + std::to_string(cursorColumn()) + "\n";
    return out;
}

}  // namespace sky::testing
