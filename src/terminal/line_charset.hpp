// What the caller's terminal takes the line's bytes as. The door's texts and
// screen files are CP437, as BBS terminals show them; a caller in a UTF-8
// terminal (a plain telnet client, say) is sent each glyph in its UTF-8
// form, and the glyphs he types come back as their CP437 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "terminal/telnet_filter.hpp"

namespace sky::terminal {

enum class LineCharset : std::uint8_t { Cp437, Utf8 };

// The low bytes that drive the caller's terminal, and so stay themselves:
// NUL, BEL, BS, TAB, LF, VT, FF, CR, the SUB that ends an ANSI file and ESC.
// The other low bytes are the PC's glyphs (a heart, the arrows, the
// triangles), as ANSI pictures use them and a BBS terminal shows them.
inline constexpr std::uint32_t lowControls = (1U << 0x00) | (1U << 0x07) | (1U << 0x08) | (1U << 0x09) |
                                             (1U << 0x0A) | (1U << 0x0B) | (1U << 0x0C) | (1U << 0x0D) |
                                             (1U << 0x1A) | (1U << 0x1B);

// True when `byte` goes to a UTF-8 caller as its glyph's UTF-8 form. ASCII
// and DEL go as they are.
constexpr bool sentAsGlyph(std::uint8_t byte) {
    return byte >= 0x80 || (byte < 0x20 && ((lowControls >> byte) & 1U) == 0);
}

// `text` as a UTF-8 caller gets it; `room` holds the result when it differs.
std::string_view inUtf8(std::string_view text, std::string& room);

// A UTF-8 caller's keys, back to CP437 bytes: a character that is one of
// the PC's glyphs becomes that byte; one that is no glyph of the PC's, or
// no UTF-8 (base/utf8.hpp), is no key at all. ASCII passes as it is.
class Utf8Keys {
public:
    void receive(std::uint8_t byte, Keys& keys);
    // Drops a sequence begun: the rest of it would be no key of its own.
    void reset() { reader_.reset(); }

private:
    Utf8Reader reader_;
};

}  // namespace sky::terminal
