// The one reader of UTF-8 for everything the door takes in it: the caller's
// keys, the sysop's keys and the names typed to skyhol-admin. Strict, so all
// three agree: overlong forms, surrogates, code points past U+10FFFF, the
// lead bytes C0, C1 and F5 to FF, stray continuation bytes and sequences
// cut short are no character.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sky {

// Byte by byte, for input that comes a byte at a time.
class Utf8Reader {
public:
    // The code point `byte` completes, if any. A byte that cannot go on
    // the sequence begun drops it unfinished and is read afresh.
    std::optional<char32_t> take(std::uint8_t byte);
    // A sequence is begun and waits for its continuation bytes.
    bool pending() const { return left_ > 0; }
    // Drops a sequence begun.
    void reset() { left_ = 0; }

    static constexpr bool continuation(std::uint8_t byte) { return (byte & 0xC0U) == 0x80U; }

private:
    char32_t code_ = 0;
    char32_t least_ = 0;  // the smallest code point its length may carry
    std::uint8_t left_ = 0;
};

// The code point at the front of `text`, which loses its bytes; nothing,
// and `text` untouched, when they are no UTF-8 (or `text` is empty).
std::optional<char32_t> takeCodePoint(std::string_view& text);

}  // namespace sky
