// The PC character set, byte to Unicode and back: the glyphs the sysop's
// terminal shows for the node's screen cells and the bytes his keys come
// back as, and what a caller's line carries when it speaks UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sky::terminal {

// The glyph a PC shows for `byte`, control bytes included (0x01 is a smiling
// face, 0x7F a house); 0x00 is a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

// The same glyph written in UTF-8, one to three bytes.
std::string_view cp437Utf8(std::uint8_t byte);

// The byte whose glyph is `code`, if the PC has one.
std::optional<std::uint8_t> unicodeToCp437(char32_t code);

}  // namespace sky::terminal
