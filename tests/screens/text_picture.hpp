// A picture of an 80 x 25 PC text screen: each cell's glyph drawn from a
// console font in the 16 colours of a PC text screen, written as a PNG with a
// 16-colour palette.
#pragma once

#include <string>
#include <vector>

#include "web/psf_font.hpp"

namespace sky::testing {

using web::PsfFont;

struct PictureCell {
    char32_t glyph = U' ';
    int foreground = 7;  // PC colour numbers, 0 to 15
    int background = 0;
};

struct TextScreen {
    int rows = 25;
    int columns = 80;
    std::vector<PictureCell> cells = std::vector<PictureCell>(25 * 80);  // row by row
};

// The PNG file's bytes.
std::string drawPng(const TextScreen& screen, const PsfFont& font);

}  // namespace sky::testing
