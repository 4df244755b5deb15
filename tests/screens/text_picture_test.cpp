// The console font reader and the PNG writer behind the pictures, on small
// fonts made here.
#include "screens/text_picture.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "web/psf_font.hpp"

namespace sky::testing {
namespace {

std::string little32(std::uint32_t value) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
    return out;
}

std::string little16(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// 256 glyphs of 8 x 2: glyph g has its first row g, its second blank; the
// table names U+2588 for glyph 0xDB (behind a sequence for glyph 0xDA),
// '?' for glyph '?', nothing for the rest.
std::string psf1() {
    std::string font = "\x36\x04\x02\x02";
    for (int glyph = 0; glyph < 256; ++glyph) {
        font += static_cast<char>(glyph);
        font += '\0';
    }
    for (int glyph = 0; glyph < 256; ++glyph) {
        if (glyph == 0xDA) {
            font += little16(0xFFFE) + little16(0x2588) + little16(0x0301);
        } else if (glyph == 0xDB) {
            font += little16(0x2588);
        } else if (glyph == '?') {
            font += little16('?');
        }
        font += little16(0xFFFF);
    }
    return font;
}

TEST(PsfFont, Version1WithItsUnicodeTable) {
    const PsfFont font = PsfFont::parse(psf1());
    EXPECT_EQ(font.width(), 8);
    EXPECT_EQ(font.height(), 2);
    // 0xDB = 11011011, and not the sequence's glyph 0xDA = 11011010.
    const bool block[] = {true, true, false, true, true, false, true, true};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(font.pixel(U'\u2588', x, 0), block[x]) << x;
        EXPECT_FALSE(font.pixel(U'\u2588', x, 1)) << x;
    }
    // A character the table lacks is the '?' glyph, 00111111.
    EXPECT_FALSE(font.pixel(U'A', 1, 0));
    EXPECT_TRUE(font.pixel(U'A', 2, 0));
}

TEST(PsfFont, Version2NineWideWithAUtf8Table) {
    std::string font = little32(0x864AB572) + little32(0) + little32(32) + little32(1) + little32(2) +
                       little32(2) + little32(1) + little32(9);
    font += std::string("\x00\x00", 2) + "\x80\x80";  // glyph 1 lights x = 0 and x = 8
    font += "\xFF";                                   // glyph 0: no characters
    font += "\xE2\x96\x88\xFF";                       // glyph 1: U+2588
    const PsfFont parsed = PsfFont::parse(font);
    EXPECT_EQ(parsed.width(), 9);
    EXPECT_TRUE(parsed.pixel(U'\u2588', 0, 0));
    EXPECT_FALSE(parsed.pixel(U'\u2588', 7, 0));
    EXPECT_TRUE(parsed.pixel(U'\u2588', 8, 0));
}

TEST(PsfFont, ANonFontOrOneCutShortIsRefused) {
    const std::string whole = psf1();
    for (const std::string& bytes : {std::string("not a font"), whole.substr(0, 300), whole.substr(0, 600)}) {
        EXPECT_THROW(PsfFont::parse(bytes), std::runtime_error) << bytes.size();
    }
}

std::uint32_t big32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

TEST(TextPicture, APngOfPaletteIndexesWithSoundChunks) {
    const PsfFont font = PsfFont::parse(psf1());
    TextScreen screen{.rows = 1, .columns = 2, .cells = {{U'\u2588', 14, 1}, {U' ', 7, 4}}};
    const std::string png = drawPng(screen, font);
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::string idat;
    std::size_t at = 8;
    std::string types;
    while (at < png.size()) {
        const std::uint32_t length = big32(png, at);
        const std::string body = png.substr(at + 4, 4 + length);
        EXPECT_EQ(big32(png, at + 8 + length),
                  crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        types += body.substr(0, 4) + " ";
        if (body.starts_with("IHDR")) {
            EXPECT_EQ(big32(body, 4), 16U);  // two cells of 8
            EXPECT_EQ(big32(body, 8), 2U);
        } else if (body.starts_with("IDAT")) {
            idat += body.substr(4);
        }
        at += 12 + length;
    }
    EXPECT_EQ(types, "IHDR PLTE IDAT IEND ");
    std::string raw(2 * 9, '\0');
    uLongf size = raw.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                         reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())),
              Z_OK);
    ASSERT_EQ(size, raw.size());
    // Row 0: 11011011 in yellow on blue, then the font's '?' (00111111) for
    // the blank it lacks, grey on red.
    EXPECT_EQ(raw.substr(0, 9), std::string("\0\xEE\x1E\xE1\xEE\x44\x77\x77\x77", 9));
    EXPECT_EQ(raw.substr(9, 9), std::string("\0\x11\x11\x11\x11\x44\x44\x44\x44", 9));
}

}  // namespace
}  // namespace sky::testing
