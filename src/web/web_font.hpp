// The PC's glyphs as a web font: a TrueType font drawn from a console font's
// bitmaps, each lit pixel a square of the outline on the pixel grid, so that
// at the font's own pixel size every glyph is the console's, pixel for pixel.
// Its character map is the PC character set's, so the page shows each byte's
// glyph through the byte's Unicode character.
#pragma once

#include <string>
#include <string_view>

#include "web/psf_font.hpp"

namespace sky::web {

// The font's pixel size is the console font's height: at CSS font-size of
// that many pixels, one em of the font is one glyph's height. Throws
// std::runtime_error for a console font wider than 8 or taller than 32.
std::string pcWebFont(const PsfFont& font, std::string_view family);

}  // namespace sky::web
