// A console font of the kind the Linux console loads (PSF version 1 or 2,
// gzipped or not): fixed-size glyph bitmaps and, when the font has one, the
// table of the Unicode characters each glyph shows.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace sky::web {

class PsfFont {
public:
    // Both throw std::runtime_error on a file that is no PSF font.
    static PsfFont load(const std::string& path);
    static PsfFont parse(std::string_view bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    // Whether the glyph for `code` lights pixel (x, y); a character the
    // font lacks shows as its '?'.
    bool pixel(char32_t code, int x, int y) const;

private:
    std::size_t glyphFor(char32_t code) const;

    int width_ = 0;
    int height_ = 0;
    std::size_t rowBytes_ = 0;
    std::size_t glyphs_ = 0;
    std::string bitmaps_;
    std::map<char32_t, std::size_t> unicode_;  // empty: glyphs in CP437 order
};

}  // namespace sky::web
