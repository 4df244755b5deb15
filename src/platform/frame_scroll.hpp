// Whether the frame drawn turns into the new one by a scroll: the door's
// text window, or the whole screen under a screen file, moved up by some
// lines. A terminal scrolls them for a few bytes where drawing the moved
// rows again would cost them all.
#pragma once

#include <optional>

#include "terminal/screen.hpp"

namespace sky::platform {

// Rows top..bottom moved up by `lines`.
struct Scroll {
    int top;
    int bottom;
    int lines;
};

bool sameRow(const terminal::Screen& a, int rowA, const terminal::Screen& b, int rowB);

// The scroll that leaves the most rows of `screen` standing as drawn, among
// rows firstRow and below; none when it would not pay for itself.
std::optional<Scroll> findScroll(const terminal::Screen& drawn, const terminal::Screen& screen, int firstRow);

}  // namespace sky::platform
