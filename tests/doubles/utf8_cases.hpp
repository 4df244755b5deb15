// One table of UTF-8, valid and not, that every reader of it in the door is
// held to: the line's keys, the sysop's keys and skyhol-admin's typed names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sky::testing {

struct Utf8Case {
    const char* name;
    std::string bytes;
    // The character they are, when they are one.
    std::optional<char32_t> code;
    // Its PC glyph, when it has one.
    std::optional<std::uint8_t> cp437;
};

inline const Utf8Case utf8Cases[] = {
    {"ASCII", "A", U'A', 'A'},
    {"two bytes", "\xC3\xA9", U'\u00E9', 0x82},
    {"three bytes", "\xE2\x96\x91", U'\u2591', 0xB0},
    {"four bytes, no glyph", "\xF0\x9F\x98\x80", U'\U0001F600', std::nullopt},
    {"the last code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', std::nullopt},
    {"overlong A", "\xC1\x81", std::nullopt, std::nullopt},
    {"overlong NUL", "\xC0\x80", std::nullopt, std::nullopt},
    {"overlong in three", "\xE0\x81\x81", std::nullopt, std::nullopt},
    {"overlong in four", "\xF0\x80\x81\x81", std::nullopt, std::nullopt},
    {"first surrogate", "\xED\xA0\x80", std::nullopt, std::nullopt},
    {"last surrogate", "\xED\xBF\xBF", std::nullopt, std::nullopt},
    {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, std::nullopt},
    {"lead F5", "\xF5\x80\x80\x80", std::nullopt, std::nullopt},
    {"lead FF", "\xFF", std::nullopt, std::nullopt},
    {"stray continuation", "\x80", std::nullopt, std::nullopt},
    {"three cut to two", "\xE2\x96", std::nullopt, std::nullopt},
    {"two cut to one", "\xC3", std::nullopt, std::nullopt},
};

}  // namespace sky::testing
