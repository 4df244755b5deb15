#include "platform/frame_scroll.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace sky::platform {

using terminal::Cell;
using terminal::Screen;
using terminal::screenColumns;
using terminal::screenRows;

namespace {

bool blankRow(const Screen& screen, int row) {
    const Cell* cells = &screen.cell(row, 1);
    return std::all_of(cells, cells + screenColumns, [](const Cell& cell) { return cell.glyph == ' '; });
}

// Rows of `screen` in top..bottom found `lines` further down in `drawn`;
// blank rows match anywhere and count for nothing.
int rowsMoved(const Screen& drawn, const Screen& screen, int top, int bottom, int lines) {
    int found = 0;
    for (int row = top; row + lines <= bottom; ++row) {
        if (sameRow(screen, row, drawn, row + lines) && !blankRow(screen, row)) {
            ++found;
        }
    }
    return found;
}

// A scroll of the text window, or of the whole screen, that lets at least
// this many more rows stand as drawn than drawing in place would; less does
// not pay for the scroll's own bytes and the rows it leaves unknown.
constexpr int leastRowsSaved = 3;

}  // namespace

bool sameRow(const Screen& a, int rowA, const Screen& b, int rowB) {
    const Cell* left = &a.cell(rowA, 1);
    return std::equal(left, left + screenColumns, &b.cell(rowB, 1));
}

std::optional<Scroll> findScroll(const Screen& drawn, const Screen& screen, int firstRow) {
    std::optional<Scroll> best;
    int bestSaved = leastRowsSaved - 1;
    const std::array<std::pair<int, int>, 2> regions{
        {{screen.windowTop(), screen.windowBottom()}, {1, screenRows}}};
    for (const auto& [windowTop, bottom] : regions) {
        const int top = std::max(windowTop, firstRow);
        if (bottom - top < leastRowsSaved) {
            continue;
        }
        int changed = 0;
        for (int row = top; row <= bottom; ++row) {
            changed += sameRow(screen, row, drawn, row) ? 0 : 1;
        }
        if (changed < leastRowsSaved) {
            continue;
        }
        const int inPlace = rowsMoved(drawn, screen, top, bottom, 0);
        for (int lines = 1; lines <= bottom - top; ++lines) {
            const int saved = rowsMoved(drawn, screen, top, bottom, lines) - inPlace;
            if (saved > bestSaved) {
                bestSaved = saved;
                best = Scroll{top, bottom, lines};
            }
        }
    }
    return best;
}

}  // namespace sky::platform
