#include "platform/charset.hpp"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

namespace sky::platform {

namespace {

// Closest ASCII for the PC's pictures in 0x00..0x1F.
constexpr std::string_view lowAscii = " oov`+^~#o#MFdd*><|!PS_|^v><m-^v";
// Closest ASCII for 0x80..0xFF; boxes and shades here are only used where
// the line-drawing set has nothing (the solid blocks).
constexpr std::string_view highAscii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?++%%!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsmtFTOd8oeU"
    "=+><()/~o..Vn2# ";
// The line-drawing set's letters for the shades and boxes 0xB0..0xDA;
// double lines become single ones.
constexpr std::string_view boxes = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";
static_assert(lowAscii.size() == 32 && highAscii.size() == 128 && boxes.size() == 0xDB - 0xB0);

struct Symbol {
    std::uint8_t byte;
    char dec;
};
constexpr std::array<Symbol, 10> decSymbols{{
    {0x04, '`'},  // diamond
    {0x07, '~'},  // bullet
    {0x1C, 'm'},  // right angle
    {0x9C, '}'},  // pound sign
    {0xE3, '{'},  // pi
    {0xF1, 'g'},  // plus-minus
    {0xF2, 'z'},  // greater or equal
    {0xF3, 'y'},  // less or equal
    {0xF8, 'f'},  // degree
    {0xF9, '~'},  // bullet operator
}};

}  // namespace

Charset charsetFor(const char* lcAll, const char* lcCtype, const char* lang) {
    for (const char* value : {lcAll, lcCtype, lang}) {
        if (value == nullptr || *value == '\0') {
            continue;
        }
        // "en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro" all name it.
        std::string folded;
        for (const char* p = value; *p != '\0'; ++p) {
            if (*p != '-') {
                folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
            }
        }
        return folded.find("utf8") != std::string::npos ? Charset::Utf8 : Charset::Ascii;
    }
    return Charset::Ascii;
}

Charset charsetFromEnvironment() {
    return charsetFor(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

AsciiGlyph asciiGlyph(std::uint8_t byte) {
    if (byte >= 0xB0 && byte <= 0xDA) {
        return {boxes[byte - 0xB0u], true};
    }
    for (const Symbol& symbol : decSymbols) {
        if (symbol.byte == byte) {
            return {symbol.dec, true};
        }
    }
    if (byte < 0x20) {
        return {lowAscii[byte], false};
    }
    if (byte == 0x7F) {
        return {'^', false};  // the house
    }
    if (byte >= 0x80) {
        return {highAscii[byte - 0x80u], false};
    }
    return {static_cast<char>(byte), false};
}

}  // namespace sky::platform
