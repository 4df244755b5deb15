// Which characters the sysop's terminal can show: UTF-8 when the locale says
// so, else ASCII and the terminal's DEC line-drawing set.
#pragma once

#include <cstdint>

namespace sky::platform {

enum class Charset { Utf8, Ascii };

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides,
// as it does for the C library. Null pointers stand for unset variables.
Charset charsetFor(const char* lcAll, const char* lcCtype, const char* lang);
Charset charsetFromEnvironment();

// A PC glyph on a terminal without UTF-8: boxes, shades and a few symbols
// from the line-drawing set (ESC ( 0), the rest as the closest ASCII.
struct AsciiGlyph {
    char character = ' ';
    bool lineDrawing = false;
    friend bool operator==(const AsciiGlyph&, const AsciiGlyph&) = default;
};
AsciiGlyph asciiGlyph(std::uint8_t byte);

}  // namespace sky::platform
