#include "base/utf8.hpp"

namespace sky {

std::optional<char32_t> Utf8Reader::take(std::uint8_t byte) {
    if (continuation(byte)) {
        if (left_ == 0) {
            return std::nullopt;  // a stray continuation
        }
        code_ = (code_ << 6U) | (byte & 0x3FU);
        if (--left_ > 0) {
            return std::nullopt;
        }
        const bool surrogate = code_ >= 0xD800 && code_ <= 0xDFFF;
        if (code_ < least_ || surrogate || code_ > 0x10FFFF) {
            return std::nullopt;
        }
        return code_;
    }
    left_ = 0;
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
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
    return std::nullopt;
}

std::optional<char32_t> takeCodePoint(std::string_view& text) {
    Utf8Reader reader;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (i > 0 && !Utf8Reader::continuation(byte)) {
            return std::nullopt;  // cut short
        }
        const std::optional<char32_t> code = reader.take(byte);
        if (code) {
            text.remove_prefix(i + 1);
            return code;
        }
        if (!reader.pending()) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace sky
