/*
 * Interprets bytes as PC control characters, glyphs and ANSI sequences and paints them on the
 * local screen. write hands each byte to the handler of the current state, which outlives the
 * call, so a sequence may arrive in pieces; a complete one goes to dispatch, which moves the
 * cursor, erases or changes the colours kept here. The cursor itself belongs to the shared screen
 * and is read afresh for each operation. Moves asked for by controls and sequences go through
 * moveTo, which keeps them on the screen.
 */
#include "terminal/ansi_console.hpp"

#include <algorithm>
#include <limits>

namespace sky::terminal {

namespace {

constexpr std::uint8_t nul = 0x00;
constexpr std::uint8_t bel = 0x07;
constexpr std::uint8_t bs = 0x08;
constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t lf = 0x0A;
constexpr std::uint8_t cr = 0x0D;
constexpr std::uint8_t sub = 0x1A;
constexpr std::uint8_t esc = 0x1B;

// ANSI numbers colours red-green-yellow-blue; the PC attribute blue-green-red.
constexpr std::array<int, 8> pcColour{0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

AnsiConsole::AnsiConsole(Screen& screen) : screen_(screen) {}

void AnsiConsole::write(std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        switch (state_) {
            case State::ground:
                ground(byte);
                break;
            case State::escape:
                escape(byte);
                break;
            case State::csi:
                csi(byte);
                break;
        }
    }
}

void AnsiConsole::ground(std::uint8_t byte) {
    const int row = screen_.cursorRow();
    const int column = screen_.cursorColumn();
    switch (byte) {
        case nul:
        case sub:  // DOS end-of-file padding; the door hands over the whole file
            break;
        case bel:
            // The count stops at the top of int, since signed overflow is undefined.
            if (bells_ < std::numeric_limits<int>::max()) {
                ++bells_;
            }
            break;
        case bs:
            // Moves without erasing; at column 1 moveTo holds it there.
            moveTo(row, column - 1);
            break;
        case tab:
            // Columns count from 1, so the stops are 9, 17, 25 and so on: columns 1 to 8 go to 9,
            // and column 9 goes to 17. A stop beyond the right edge is clamped to the last column.
            moveTo(row, (column - 1) / 8 * 8 + 9);
            break;
        case lf:
            lineFeed();
            break;
        case cr:
            moveTo(row, 1);
            break;
        case esc:
            state_ = State::escape;
            break;
        default:
            draw(byte);
            break;
    }
}

void AnsiConsole::escape(std::uint8_t byte) {
    if (byte == '[') {
        startSequence();
        state_ = State::csi;
    } else if (byte == esc || byte == nul || byte == sub) {
        // still waiting for the rest
    } else if (byte >= 0x20 && byte <= 0x7E) {
        state_ = State::ground;  // a two-byte escape ANSI.SYS never knew
    } else {
        // The escape is dropped but this byte still acts: ESC followed by CR returns to column 1.
        state_ = State::ground;
        ground(byte);
    }
}

// Has to run at each '[': digits are added to what a slot already holds, and an 'm' without
// parameters reads the first slot, so leftovers would leak into the next sequence.
void AnsiConsole::startSequence() {
    parameters_.fill(0);
    parameterCount_ = 0;
    marker_ = 0;
    intermediate_ = false;
    malformed_ = false;
}

void AnsiConsole::csi(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') {
        if (parameterCount_ == 0) {
            parameterCount_ = 1;
        }
        int& value = parameters_[parameterCount_ - 1];
        // Saturates one past the limit so an endless digit run stays bounded.
        value = std::min(value * 10 + (byte - '0'), maxParameterValue + 1);
        if (value > maxParameterValue) {
            malformed_ = true;
        }
    } else if (byte == ';') {
        // An empty first parameter still takes its slot: in ESC[;5H the count goes to 1 and then
        // 2, so 5 lands in the column and the row falls back to 1.
        if (parameterCount_ == 0) {
            parameterCount_ = 1;
        }
        if (parameterCount_ < maxParameters) {
            ++parameterCount_;
        } else {
            malformed_ = true;
        }
    } else if (byte >= 0x3C && byte <= 0x3F) {
        // The marker must come once and ahead of the parameters: ESC[?25h passes, ESC[25?h is
        // dropped.
        if (marker_ != 0 || parameterCount_ != 0) {
            malformed_ = true;
        } else {
            marker_ = byte;
        }
    } else if (byte == ':' || (byte >= 0x20 && byte <= 0x2F)) {
        intermediate_ = true;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::ground;
        // A sequence that is not understood is still read up to its final byte, so none of it
        // shows as text.
        if (!malformed_ && !intermediate_) {
            dispatch(byte);
        }
    } else if (byte == esc) {
        // Abandons the unfinished sequence and begins another; its parameters are cleared at the
        // next '['.
        state_ = State::escape;
    } else if (byte == nul || byte == sub) {
        // ignored everywhere
    } else {
        // A control or glyph byte cuts a broken sequence short; the byte
        // itself still counts, so a truncated sequence costs no text.
        state_ = State::ground;
        ground(byte);
    }
}

// Zero counts as not given: ESC[0A and ESC[A both move up one row.
int AnsiConsole::parameter(std::size_t index, int fallback) const {
    if (index < parameterCount_ && parameters_[index] != 0) {
        return parameters_[index];
    }
    return fallback;
}

void AnsiConsole::dispatch(std::uint8_t final) {
    if (marker_ != 0) {
        // Mode sets (=7h line wrap and friends); only the cursor switch
        // has a counterpart on the local screen.
        if (marker_ == '?' && parameterCount_ == 1 && parameters_[0] == 25 &&
            (final == 'h' || final == 'l')) {
            screen_.setCursorVisible(final == 'h');
        }
        // Leaves for any marked sequence, so ESC[?2J does not fall through and erase the screen.
        return;
    }
    const int row = screen_.cursorRow();
    const int column = screen_.cursorColumn();
    switch (final) {
        case 'm':
            selectGraphicRendition();
            break;
        case 'H':
        case 'f':
            moveTo(parameter(0, 1), parameter(1, 1));
            break;
        case 'A':
            // These four moves stop at the edge and never scroll: ESC[5A on row 3 asks for row -2
            // and moveTo makes it 1.
            moveTo(row - parameter(0, 1), column);
            break;
        case 'B':
            moveTo(row + parameter(0, 1), column);
            break;
        case 'C':
            moveTo(row, column + parameter(0, 1));
            break;
        case 'D':
            moveTo(row, column - parameter(0, 1));
            break;
        case 's':
            // Keeps the position only; colours and a pending wrap are not saved.
            savedRow_ = row;
            savedColumn_ = column;
            break;
        case 'u':
            moveTo(savedRow_, savedColumn_);
            break;
        case 'J':
            eraseDisplay(parameter(0, 0));
            break;
        case 'K':
            eraseLine(parameter(0, 0));
            break;
        default:
            break;  // 6n has nobody to answer to; the rest is unknown
    }
}

// Codes apply from left to right on top of the current state. ESC[0;1;33;44m resets, sets bold,
// takes foreground pcColour[3] = 6 and background pcColour[4] = 1; currentAttribute then adds 8
// for bold, giving 14 on 1.
void AnsiConsole::selectGraphicRendition() {
    // A bare ESC[m has no parameters; counting one reads the zeroed first slot, so it resets as
    // ESC[0m does.
    const std::size_t count = std::max<std::size_t>(parameterCount_, 1);
    for (std::size_t i = 0; i < count; ++i) {
        const int code = parameters_[i];
        if (code >= 30 && code <= 37) {
            foreground_ = pcColour[static_cast<std::size_t>(code - 30)];
        } else if (code >= 40 && code <= 47) {
            background_ = pcColour[static_cast<std::size_t>(code - 40)];
        } else {
            switch (code) {
                case 0:
                    foreground_ = 7;
                    background_ = 0;
                    bold_ = blink_ = reverse_ = concealed_ = false;
                    break;
                case 1:
                    bold_ = true;
                    break;
                case 5:
                    blink_ = true;
                    break;
                case 7:
                    reverse_ = true;
                    break;
                case 8:
                    concealed_ = true;
                    break;
                case 22:
                    bold_ = false;
                    break;
                case 25:
                    blink_ = false;
                    break;
                case 27:
                    reverse_ = false;
                    break;
                case 28:
                    concealed_ = false;
                    break;
                case 39:
                    foreground_ = 7;
                    break;
                case 49:
                    background_ = 0;
                    break;
                default:
                    break;  // underline and the like: the PC colour card has none
            }
        }
    }
}

// The flags stay apart from the colours, so switching one off brings the plain colours back.
// Reverse swaps first, so bold brightens whichever colour ends up in front: 7 on 1 with both gives
// 9 on 7. Concealed text skips bold, because adding 8 would make it differ from its background.
std::uint8_t AnsiConsole::currentAttribute() const {
    int foreground = reverse_ ? background_ : foreground_;
    int background = reverse_ ? foreground_ : background_;
    if (concealed_) {
        foreground = background;
    } else if (bold_) {
        foreground += 8;
    }
    if (blink_) {
        background += 8;
    }
    return attribute(foreground, background);
}

void AnsiConsole::eraseDisplay(int mode) {
    const int row = screen_.cursorRow();
    const int column = screen_.cursorColumn();
    switch (mode) {
        case 0:
            // The cursor's own cell is erased in modes 0 and 1 alike.
            blank(row, column, screenColumns);
            for (int r = row + 1; r <= screenRows; ++r) {
                blank(r, 1, screenColumns);
            }
            break;
        case 1:
            for (int r = 1; r < row; ++r) {
                blank(r, 1, screenColumns);
            }
            blank(row, 1, column);
            break;
        case 2:
            for (int r = 1; r <= screenRows; ++r) {
                blank(r, 1, screenColumns);
            }
            // Only mode 2 moves the cursor; sendScreen counts on this when it clears the screen.
            moveTo(1, 1);
            break;
        default:
            break;
    }
}

void AnsiConsole::eraseLine(int mode) {
    const int row = screen_.cursorRow();
    const int column = screen_.cursorColumn();
    switch (mode) {
        case 0:
            blank(row, column, screenColumns);
            break;
        case 1:
            blank(row, 1, column);
            break;
        case 2:
            blank(row, 1, screenColumns);
            break;
        default:
            break;
    }
}

// Both columns are included. The cells take the current attribute, so erasing paints the current
// background, not black.
void AnsiConsole::blank(int row, int fromColumn, int toColumn) {
    const Cell fill{' ', currentAttribute()};
    for (int column = fromColumn; column <= toColumn; ++column) {
        screen_.cell(row, column) = fill;
    }
}

// Wrapping is put off: a glyph in the last column leaves the cursor there and only notes the wrap,
// which the next glyph carries out. A full line followed by CR LF therefore leaves no blank line,
// and filling the bottom right cell does not scroll the screen.
void AnsiConsole::draw(std::uint8_t glyph) {
    int row = screen_.cursorRow();
    int column = screen_.cursorColumn();
    // Only wrap if nobody moved the shared cursor since the last glyph.
    if (wrapPending_ && row == wrapRow_ && column == screenColumns) {
        lineFeed();
        // Read again because lineFeed stays on the same row when it scrolls at the bottom.
        row = screen_.cursorRow();
        column = 1;
    }
    wrapPending_ = false;
    screen_.cell(row, column) = Cell{glyph, currentAttribute()};
    if (column < screenColumns) {
        screen_.locate(row, column + 1);
    } else {
        screen_.locate(row, column);
        wrapPending_ = true;
        wrapRow_ = row;
    }
}

// Keeps the column, so reaching the start of a line takes a CR as well.
void AnsiConsole::lineFeed() {
    const int row = screen_.cursorRow();
    const int column = screen_.cursorColumn();
    if (row >= screenRows) {
        screen_.scrollUp(1, screenRows, currentAttribute());
        moveTo(screenRows, column);
    } else {
        moveTo(row + 1, column);
    }
}

void AnsiConsole::moveTo(int row, int column) {
    // A move decides where the next glyph goes, even one that changes nothing. After a full line
    // and a CR, the next glyph overwrites column 1 of that line and does not wrap.
    wrapPending_ = false;
    screen_.locate(std::clamp(row, 1, screenRows), std::clamp(column, 1, screenColumns));
}

}  // namespace sky::terminal
