// The PC character set, byte to Unicode and back, so the sysop's terminal can
// show the node's screen cells and his keys can come back as screen bytes.
#pragma once

#include <cstdint>
#include <optional>

namespace sky::platform {

// The glyph a PC shows for `byte`, control bytes included (0x01 is a smiling
// face, 0x7F a house); 0x00 is a blank.
char32_t cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is `code`, if the PC has one.
std::optional<std::uint8_t> unicodeToCp437(char32_t code);

}  // namespace sky::platform
