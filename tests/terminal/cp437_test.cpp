/*
 * Checks the mapping between CP437 bytes and Unicode in both directions, including characters that
 * have no counterpart.
 */
#include "terminal/cp437.hpp"

#include <gtest/gtest.h>

namespace sky::terminal {
namespace {

TEST(Cp437, SpotChecksAcrossTheTable) {
    const struct {
        std::uint8_t byte;
        char32_t code;
    } cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x03, U'♥'}, {0x0D, U'♪'}, {0x1B, U'←'}, {0x1F, U'▼'},
        {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'},
        {0xC4, U'─'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.byte), c.code) << "byte " << int{c.byte};
    }
}

TEST(Cp437, EveryGlyphMapsBackToItsByte) {
    // Starts at 1 because 0x00 and 0x20 both show as a space, and the way back picks 0x20.
    for (int byte = 1; byte <= 0xFF; ++byte) {
        const auto back = unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(byte)));
        ASSERT_TRUE(back.has_value()) << "byte " << byte;
        EXPECT_EQ(*back, byte);
    }
}

TEST(Cp437, CharactersThePcLacksHaveNoByte) {
    EXPECT_FALSE(unicodeToCp437(U'€').has_value());
    EXPECT_FALSE(unicodeToCp437(U'\u0000').has_value());
    // Byte 0x1B stands for the arrow glyph, so the control character with the same number has no
    // byte.
    EXPECT_FALSE(unicodeToCp437(U'\u001B').has_value());
    EXPECT_FALSE(unicodeToCp437(U'😀').has_value());
    EXPECT_EQ(unicodeToCp437(U' '), 0x20);  // not the blank glyph of 0x00
}

}  // namespace
}  // namespace sky::terminal
