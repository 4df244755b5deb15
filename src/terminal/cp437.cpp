#include "terminal/cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace sky::terminal {

namespace {

// clang-format off
constexpr std::array<char16_t, 32> lowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr std::array<char16_t, 128> highGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

using Entry = std::pair<char16_t, std::uint8_t>;

// Glyphs outside ASCII, sorted by code point for the way back.
constexpr std::array<Entry, 160> buildReverse() {
    std::array<Entry, 160> table{};
    std::size_t n = 0;
    for (std::size_t b = 1; b < lowGlyphs.size(); ++b) {
        table[n++] = {lowGlyphs[b], static_cast<std::uint8_t>(b)};
    }
    table[n++] = {0x2302, 0x7F};
    for (std::size_t b = 0; b < highGlyphs.size(); ++b) {
        table[n++] = {highGlyphs[b], static_cast<std::uint8_t>(0x80 + b)};
    }
    std::sort(table.begin(), table.end());
    return table;
}

constexpr auto reverse = buildReverse();

constexpr char32_t glyphOf(std::uint8_t byte) {
    if (byte < lowGlyphs.size()) {
        return lowGlyphs[byte];
    }
    if (byte == 0x7F) {
        return 0x2302;
    }
    if (byte >= 0x80) {
        return highGlyphs[byte - 0x80u];
    }
    return byte;
}

// Every glyph is in the Basic Multilingual Plane: three bytes at most.
struct Utf8Form {
    std::array<char, 3> bytes{};
    std::uint8_t size = 0;
};

constexpr std::array<Utf8Form, 256> buildUtf8() {
    std::array<Utf8Form, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const char32_t code = glyphOf(static_cast<std::uint8_t>(b));
        Utf8Form& form = table[b];
        if (code < 0x80) {
            form.bytes = {static_cast<char>(code), 0, 0};
            form.size = 1;
        } else if (code < 0x800) {
            form.bytes = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F)), 0};
            form.size = 2;
        } else {
            form.bytes = {static_cast<char>(0xE0 | (code >> 12)),
                          static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (code & 0x3F))};
            form.size = 3;
        }
    }
    return table;
}

constexpr auto utf8Forms = buildUtf8();

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) {
    return glyphOf(byte);
}

std::string_view cp437Utf8(std::uint8_t byte) {
    const Utf8Form& form = utf8Forms[byte];
    return {form.bytes.data(), form.size};
}

std::optional<std::uint8_t> unicodeToCp437(char32_t code) {
    if (code >= 0x20 && code < 0x7F) {
        return static_cast<std::uint8_t>(code);
    }
    const auto at = std::lower_bound(reverse.begin(), reverse.end(), code,
                                     [](const Entry& e, char32_t c) { return e.first < c; });
    if (at != reverse.end() && at->first == code) {
        return at->second;
    }
    return std::nullopt;
}

}  // namespace sky::terminal
