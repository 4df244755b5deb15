#include "web/web_font.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include "terminal/cp437.hpp"

namespace sky::web {

namespace {

// One pixel of the console font in font units; a power of two keeps every
// edge on the grid at any whole pixel size the browser picks.
constexpr int unit = 64;
constexpr std::size_t glyphCount = 257;  // .notdef, then the 256 bytes

class Bytes {
public:
    void u8(unsigned value) { out_ += static_cast<char>(value & 0xFF); }
    void u16(unsigned value) {
        u8(value >> 8);
        u8(value);
    }
    void s16(int value) { u16(static_cast<unsigned>(value) & 0xFFFF); }
    void u32(std::uint32_t value) {
        u16(value >> 16);
        u16(value & 0xFFFF);
    }
    void text(std::string_view text) { out_ += text; }
    void pad() {
        while (out_.size() % 4 != 0) {
            u8(0);
        }
    }
    std::size_t size() const { return out_.size(); }
    std::string& str() { return out_; }

private:
    std::string out_;
};

struct Outline {
    std::vector<std::vector<std::pair<int, int>>> contours;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::size_t points() const { return contours.size() * 4; }
};

// A rectangle for each run of lit pixels in a row, clockwise as TrueType
// wants its outer contours; runs that touch share an edge, which renders
// without a seam since the edge lies on the pixel grid.
Outline outline(const PsfFont& font, char32_t code, int ascent) {
    Outline out;
    bool first = true;
    for (int y = 0; y < font.height(); ++y) {
        const int top = (ascent - y) * unit;
        const int bottom = top - unit;
        for (int x = 0; x < font.width();) {
            if (!font.pixel(code, x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < font.width() && font.pixel(code, x, y)) {
                ++x;
            }
            const int left = start * unit;
            const int right = x * unit;
            out.contours.push_back({{left, bottom}, {left, top}, {right, top}, {right, bottom}});
            if (first) {
                out.xMin = left;
                out.xMax = right;
                out.yMin = bottom;
                out.yMax = top;
                first = false;
            }
            out.xMin = std::min(out.xMin, left);
            out.xMax = std::max(out.xMax, right);
            out.yMin = std::min(out.yMin, bottom);
            out.yMax = std::max(out.yMax, top);
        }
    }
    return out;
}

void glyphData(Bytes& out, const Outline& glyph) {
    if (glyph.contours.empty()) {
        return;
    }
    out.s16(static_cast<int>(glyph.contours.size()));
    out.s16(glyph.xMin);
    out.s16(glyph.yMin);
    out.s16(glyph.xMax);
    out.s16(glyph.yMax);
    for (std::size_t contour = 0; contour < glyph.contours.size(); ++contour) {
        out.u16(static_cast<unsigned>(contour * 4 + 3));
    }
    out.u16(0);  // no instructions: the outline is already on the grid
    for (std::size_t point = 0; point < glyph.points(); ++point) {
        out.u8(1);  // on the curve, coordinates as 16-bit deltas
    }
    int last = 0;
    for (const auto& contour : glyph.contours) {
        for (const auto& point : contour) {
            out.s16(point.first - last);
            last = point.first;
        }
    }
    last = 0;
    for (const auto& contour : glyph.contours) {
        for (const auto& point : contour) {
            out.s16(point.second - last);
            last = point.second;
        }
    }
}

void utf16(Bytes& out, std::string_view ascii) {
    for (const char c : ascii) {
        out.u16(static_cast<unsigned char>(c));
    }
}

std::string nameTable(std::string_view family) {
    std::string postScript;
    for (const char c : family) {
        if (c != ' ') {
            postScript += c;
        }
    }
    const std::vector<std::pair<unsigned, std::string>> names = {
        {1, std::string(family)}, {2, "Regular"},     {3, std::string(family) + " Regular"},
        {4, std::string(family)}, {5, "Version 1.0"}, {6, postScript},
    };
    Bytes out;
    out.u16(0);
    out.u16(static_cast<unsigned>(names.size()));
    out.u16(static_cast<unsigned>(6 + 12 * names.size()));
    unsigned offset = 0;
    for (const auto& [id, text] : names) {
        out.u16(3);      // Windows
        out.u16(1);      // Unicode BMP
        out.u16(0x409);  // English
        out.u16(id);
        out.u16(static_cast<unsigned>(text.size() * 2));
        out.u16(offset);
        offset += static_cast<unsigned>(text.size() * 2);
    }
    for (const auto& name : names) {
        utf16(out, name.second);
    }
    return out.str();
}

// Format 4, one segment a character: 256 of them are few enough.
std::string cmapTable(const std::map<char32_t, unsigned>& glyphOf) {
    const auto segments = static_cast<unsigned>(glyphOf.size() + 1);
    unsigned searchRange = 1;
    unsigned selector = 0;
    while (searchRange * 2 <= segments) {
        searchRange *= 2;
        ++selector;
    }
    searchRange *= 2;
    Bytes sub;
    sub.u16(4);
    sub.u16(16 + segments * 8);
    sub.u16(0);
    sub.u16(segments * 2);
    sub.u16(searchRange);
    sub.u16(selector);
    sub.u16(segments * 2 - searchRange);
    for (const auto& entry : glyphOf) {
        sub.u16(static_cast<unsigned>(entry.first));
    }
    sub.u16(0xFFFF);
    sub.u16(0);  // reserved pad
    for (const auto& entry : glyphOf) {
        sub.u16(static_cast<unsigned>(entry.first));
    }
    sub.u16(0xFFFF);
    for (const auto& [code, glyph] : glyphOf) {
        sub.u16((glyph - static_cast<unsigned>(code)) & 0xFFFF);
    }
    sub.u16(1);
    for (unsigned segment = 0; segment < segments; ++segment) {
        sub.u16(0);
    }
    Bytes out;
    out.u16(0);
    out.u16(1);
    out.u16(3);
    out.u16(1);
    out.u32(12);
    out.text(sub.str());
    return out.str();
}

std::uint32_t checksum(std::string_view table) {
    std::uint32_t sum = 0;
    for (std::size_t at = 0; at < table.size(); at += 4) {
        std::uint32_t word = 0;
        for (std::size_t byte = 0; byte < 4; ++byte) {
            word = word << 8 | (at + byte < table.size() ? static_cast<unsigned char>(table[at + byte]) : 0U);
        }
        sum += word;
    }
    return sum;
}

}  // namespace

std::string pcWebFont(const PsfFont& font, std::string_view family) {
    if (font.width() > 8 || font.height() > 32) {
        throw std::runtime_error("the console font is larger than 8x32");
    }
    const int height = font.height();
    const int ascent = (height * 3 + 3) / 4;  // 12 of 16: the PC's baseline
    const int advance = font.width() * unit;
    const int emAscent = ascent * unit;
    const int emDescent = (height - ascent) * unit;

    std::vector<Outline> glyphs(glyphCount);
    std::map<char32_t, unsigned> glyphOf;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char32_t code = terminal::cp437ToUnicode(static_cast<std::uint8_t>(byte));
        glyphs[byte + 1] = outline(font, code, ascent);
        glyphOf.emplace(code, byte + 1);  // the first byte of a glyph shown twice
    }
    glyphOf.emplace(U' ', 0x20 + 1);

    Bytes glyf;
    Bytes loca;
    Bytes hmtx;
    std::size_t maxPoints = 0;
    std::size_t maxContours = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int minRight = advance;
    for (const Outline& glyph : glyphs) {
        loca.u32(static_cast<std::uint32_t>(glyf.size()));
        glyphData(glyf, glyph);
        glyf.pad();
        hmtx.u16(static_cast<unsigned>(advance));
        hmtx.s16(glyph.xMin);
        maxPoints = std::max(maxPoints, glyph.points());
        maxContours = std::max(maxContours, glyph.contours.size());
        if (!glyph.contours.empty()) {
            xMin = std::min(xMin, glyph.xMin);
            yMin = std::min(yMin, glyph.yMin);
            xMax = std::max(xMax, glyph.xMax);
            yMax = std::max(yMax, glyph.yMax);
            minRight = std::min(minRight, advance - glyph.xMax);
        }
    }
    loca.u32(static_cast<std::uint32_t>(glyf.size()));

    Bytes head;
    head.u32(0x00010000);
    head.u32(0x00010000);
    head.u32(0);  // checksum adjustment, set once the whole font is known
    head.u32(0x5F0F3CF5);
    head.u16(0x000B);  // baseline and left side bearing at 0, whole pixel sizes
    head.u16(static_cast<unsigned>(height * unit));
    for (int stamp = 0; stamp < 4; ++stamp) {
        head.u32(0);  // created and modified: none, so that builds are alike
    }
    head.s16(xMin);
    head.s16(yMin);
    head.s16(xMax);
    head.s16(yMax);
    head.u16(0);
    head.u16(static_cast<unsigned>(height));
    head.s16(2);
    head.s16(1);  // long offsets in loca
    head.s16(0);

    Bytes hhea;
    hhea.u32(0x00010000);
    hhea.s16(emAscent);
    hhea.s16(-emDescent);
    hhea.s16(0);
    hhea.u16(static_cast<unsigned>(advance));
    hhea.s16(xMin);
    hhea.s16(minRight);
    hhea.s16(xMax);
    hhea.s16(1);
    hhea.s16(0);
    hhea.s16(0);
    for (int reserved = 0; reserved < 4; ++reserved) {
        hhea.s16(0);
    }
    hhea.s16(0);
    hhea.u16(static_cast<unsigned>(glyphCount));

    Bytes maxp;
    maxp.u32(0x00010000);
    maxp.u16(static_cast<unsigned>(glyphCount));
    maxp.u16(static_cast<unsigned>(maxPoints));
    maxp.u16(static_cast<unsigned>(maxContours));
    maxp.u16(0);
    maxp.u16(0);
    maxp.u16(2);
    for (int field = 0; field < 8; ++field) {
        maxp.u16(0);
    }

    Bytes os2;
    os2.u16(4);
    os2.s16(advance);
    os2.u16(400);
    os2.u16(5);
    os2.u16(0);  // installable: no embedding restriction
    for (const int value : {advance, height * unit / 2, 0, height * unit / 8, advance, height * unit / 2, 0,
                            height * unit * 3 / 8}) {
        os2.s16(value);
    }
    os2.s16(unit);
    os2.s16(emAscent / 3);
    os2.s16(0);
    for (const unsigned panose : {2U, 0U, 5U, 9U, 0U, 0U, 0U, 0U, 0U, 0U}) {
        os2.u8(panose);  // monospaced
    }
    os2.u32(3);  // Basic Latin, Latin-1 Supplement
    os2.u32(0);
    os2.u32(0);
    os2.u32(0);
    os2.text("SKYH");
    os2.u16(0x00C0);  // regular, typographic metrics are the line's
    os2.u16(static_cast<unsigned>(glyphOf.begin()->first));
    os2.u16(static_cast<unsigned>(std::min<char32_t>(glyphOf.rbegin()->first, 0xFFFF)));
    os2.s16(emAscent);
    os2.s16(-emDescent);
    os2.s16(0);
    os2.u16(static_cast<unsigned>(emAscent));
    os2.u16(static_cast<unsigned>(emDescent));
    os2.u32(1);           // Latin 1
    os2.u32(0x80000000);  // the PC's code page 437
    os2.s16(height * unit / 2);
    os2.s16(height * unit * 5 / 8);
    os2.u16(0);
    os2.u16(0x20);
    os2.u16(1);

    Bytes post;
    post.u32(0x00030000);
    post.u32(0);
    post.s16(-unit * 2);
    post.s16(unit);
    post.u32(1);  // fixed pitch
    for (int field = 0; field < 4; ++field) {
        post.u32(0);
    }

    // In the tags' order, as the table directory must be.
    const std::vector<std::pair<std::string_view, std::string>> tables = {
        {"OS/2", os2.str()},         {"cmap", cmapTable(glyphOf)}, {"glyf", glyf.str()}, {"head", head.str()},
        {"hhea", hhea.str()},        {"hmtx", hmtx.str()},         {"loca", loca.str()}, {"maxp", maxp.str()},
        {"name", nameTable(family)}, {"post", post.str()},
    };
    Bytes out;
    out.u32(0x00010000);
    out.u16(static_cast<unsigned>(tables.size()));
    out.u16(128);  // 8 tables a search step
    out.u16(3);
    out.u16(static_cast<unsigned>(tables.size() * 16 - 128));
    std::size_t offset = 12 + tables.size() * 16;
    std::size_t headAt = 0;
    for (const auto& [tag, table] : tables) {
        out.text(tag);
        out.u32(checksum(table));
        out.u32(static_cast<std::uint32_t>(offset));
        out.u32(static_cast<std::uint32_t>(table.size()));
        if (tag == "head") {
            headAt = offset;
        }
        offset += (table.size() + 3) / 4 * 4;
    }
    for (const auto& table : tables) {
        out.text(table.second);
        out.pad();
    }
    const std::uint32_t adjustment = 0xB1B0AFBA - checksum(out.str());
    std::string whole = std::move(out.str());
    for (std::size_t byte = 0; byte < 4; ++byte) {
        whole[headAt + 8 + byte] = static_cast<char>(adjustment >> (24 - 8 * byte) & 0xFF);
    }
    return whole;
}

}  // namespace sky::web
