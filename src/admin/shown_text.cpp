/*
 * Turns CP437 bytes into printable text, one byte at a time. Both functions pass plain ASCII
 * through and replace control bytes, DEL and the upper half with glyphs, so neither copies a
 * control byte to its result.
 */
#include "admin/shown_text.hpp"

#include <cstdint>

#include "terminal/cp437.hpp"

namespace sky::admin {

std::string shownText(std::string_view cp437, platform::Charset charset) {
    std::string shown;
    shown.reserve(cp437.size());
    for (const char c : cp437) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown.push_back(c);
        } else if (charset == platform::Charset::Utf8) {
            shown += terminal::cp437Utf8(byte);
        } else {
            // Without UTF-8 each byte becomes exactly one character, so columns keep their width.
            const platform::AsciiGlyph glyph = platform::asciiGlyph(byte);
            shown.push_back(glyph.lineDrawing ? '?' : glyph.character);
        }
    }
    return shown;
}

std::string jsonString(std::string_view cp437) {
    std::string json = "\"";
    for (const char c : cp437) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Quote and backslash would end or bend the JSON string, so each gets a backslash before
        // it.
        if (byte == '"' || byte == '\\') {
            json.push_back('\\');
            json.push_back(c);
        } else if (byte >= 0x20 && byte < 0x7F) {
            json.push_back(c);
        } else {
            // The PC's glyph for a control byte is what the door's view
            // shows; JSON readers get the character, not a control.
            json += terminal::cp437Utf8(byte);
        }
    }
    json.push_back('"');
    return json;
}

}  // namespace sky::admin
