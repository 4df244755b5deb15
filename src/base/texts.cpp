/*
 * Spells text byte by byte in printable form: both functions leave control bytes to appendVisible
 * and differ only in what they do with bytes from 0x80 up.
 */
#include "base/texts.hpp"

namespace sky {

namespace {

void appendVisible(Text& out, unsigned char byte) {
    if (byte < 0x20 || byte == 0x7F) {
        out.push_back('^');
        // Flipping bit 0x40 gives the caret's partner: 0x1B becomes [ and 0x7F becomes ?.
        out.push_back(static_cast<char>(byte ^ 0x40));
    } else {
        out.push_back(static_cast<char>(byte));
    }
}

}  // namespace

Text visibleText(std::string_view text) {
    Text visible;
    visible.reserve(text.size());
    for (const char c : text) {
        appendVisible(visible, static_cast<unsigned char>(c));
    }
    return visible;
}

Text plainAscii(std::string_view text) {
    Text plain;
    plain.reserve(text.size());
    for (const char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            plain += "M-";
            // What is left may itself be a control byte: 0x9B leaves 0x1B and comes out as M-^[.
            byte = static_cast<unsigned char>(byte - 0x80);
        }
        appendVisible(plain, byte);
    }
    return plain;
}

}  // namespace sky
