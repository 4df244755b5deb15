/*
 * Turns a grid of text cells into the bytes of a PNG picture. drawPng works pixel by pixel: it
 * finds the cell, asks the font whether the pixel is lit, and packs the foreground or background
 * number into half a byte. The scan lines are then compressed with zlib and written between the
 * header, the palette and the end mark by chunk, which adds each length and checksum.
 */
#include "screens/text_picture.hpp"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace sky::testing {

namespace {

// The colours of a VGA text screen, brown included.
constexpr std::array<std::uint32_t, 16> palette{
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void big32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

// The length counts the data alone, while the checksum covers type and data. An empty IEND is thus
// 12 bytes: length 0, type, checksum.
void chunk(std::string& png, const char* type, const std::string& data) {
    big32(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    big32(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string drawPng(const TextScreen& screen, const PsfFont& font) {
    const int width = screen.columns * font.width();
    const int height = screen.rows * font.height();
    // Rounds up so that an odd width keeps its last pixel: 9 pixels need 5 bytes.
    const auto rowBytes = static_cast<std::size_t>((width + 1) / 2);
    // Each scan line: filter type 0, then two 4-bit palette indexes a byte.
    std::string raw;
    raw.reserve((rowBytes + 1) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        std::string line(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            // With an 8-pixel font, x = 9 is pixel 1 of column 1. at() throws if the grid holds
            // fewer cells than rows times columns.
            const PictureCell& cell = screen.cells.at(
                static_cast<std::size_t>(y / font.height() * screen.columns + x / font.width()));
            const bool lit = font.pixel(cell.glyph, x % font.width(), y % font.height());
            const int colour = (lit ? cell.foreground : cell.background) & 15;
            auto& byte = line[static_cast<std::size_t>(x / 2)];
            // The left pixel of each pair takes the high half: colours 14 and 1 make 0xE1.
            byte = static_cast<char>(byte | (x % 2 == 0 ? colour << 4 : colour));
        }
        raw += line;
    }
    // compressBound gives the largest possible result. compress2 replaces it with the size used,
    // and the resize below drops the rest.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib could not pack the picture");
    }
    packed.resize(packedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    big32(header, static_cast<std::uint32_t>(width));
    big32(header, static_cast<std::uint32_t>(height));
    // A braced list keeps the zero bytes, where a string literal would end at the first one.
    header += std::string{4, 3, 0, 0, 0};  // 4 bits, palette, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    std::string colours;
    for (const std::uint32_t rgb : palette) {
        colours += static_cast<char>(rgb >> 16);
        colours += static_cast<char>((rgb >> 8) & 0xFF);
        colours += static_cast<char>(rgb & 0xFF);
    }
    // The palette has to come before the IDAT chunk that uses its indexes.
    chunk(png, "PLTE", colours);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace sky::testing
