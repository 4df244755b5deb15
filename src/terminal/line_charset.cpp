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
    const std::optional<char32_t> code = reader_.take(byte);
    if (!code) {
        return;
    }
    if (*code < 0x80) {
        keys.push_back(byte);
    } else if (const auto glyph = unicodeToCp437(*code)) {
        keys.push_back(*glyph);
    }
}

}  // namespace sky::terminal
