/*
 * Translates between the door's CP437 and a UTF-8 caller: inUtf8 rewrites outgoing text, and
 * Utf8Keys gathers a typed sequence across calls, adding a key once it is complete.
 */
#include "terminal/line_charset.hpp"

#include "terminal/cp437.hpp"

namespace sky::terminal {

std::string_view inUtf8(std::string_view text, std::string& room) {
    std::size_t first = 0;
    while (first < text.size() && !sentAsGlyph(static_cast<std::uint8_t>(text[first]))) {
        ++first;
    }
    if (first == text.size()) {
        return text;
    }
    // The result is a view of room from here on, so it holds only until room changes.
    room.assign(text.substr(0, first));
    for (const char c : text.substr(first)) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (sentAsGlyph(byte)) {
            room.append(cp437Utf8(byte));
        } else {
            room += c;
        }
    }
    return room;
}

void Utf8Keys::receive(std::uint8_t byte, Keys& keys) {
    if ((byte & 0xC0U) == 0x80U) {
        if (left_ == 0) {
            return;  // a stray continuation
        }
        // For 0xC3 0xA9 the lead leaves 3, and 3 << 6 joined with 0x29 gives 0xE9. For 0xE0 0x80
        // 0x80 the code is 0, below 0x800, so no key comes.
        code_ = (code_ << 6) | (byte & 0x3FU);
        if (--left_ == 0 && code_ >= least_) {
            if (const auto glyph = unicodeToCp437(code_)) {
                keys.push_back(*glyph);
            }
        }
        return;
    }
    // Abandons any unfinished sequence; the byte itself is still read below.
    left_ = 0;
    if (byte < 0x80) {
        keys.push_back(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        code_ = byte & 0x1FU;
        least_ = 0x80;
        left_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        code_ = byte & 0x0FU;
        least_ = 0x800;
        left_ = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        code_ = byte & 0x07U;
        least_ = 0x10000;
        left_ = 3;
    }
    // 0xC0, 0xC1 and 0xF5 to 0xFF begin nothing in UTF-8.
}

}  // namespace sky::terminal
