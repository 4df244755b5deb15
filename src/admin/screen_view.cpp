/*
 * Replays a screen file into a grid of cells and prints the grid as lines of text. showScreen
 * feeds the file's bytes to an AnsiConsole that works on a Screen, and printRows then reads that
 * Screen's cells. Printing starts only after the whole file was read, so a file error leaves as a
 * Failure with nothing printed.
 */
#include "admin/screen_view.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "admin/shown_text.hpp"
#include "base/files.hpp"
#include "terminal/ansi_console.hpp"
#include "terminal/screen.hpp"

namespace sky::admin {

namespace {

using terminal::screenColumns;
using terminal::screenRows;

// PC colour order (blue first) to ANSI's (red first).
constexpr std::array<int, 8> ansiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Bit 3 of the attribute picks the bright range from 90, bits 4 to 6 the background; bit 7 is
// dropped. 0x1E gives 93 on 44.
std::string colourSequence(std::uint8_t attr) {
    const int fg = attr & 15;
    const int bg = (attr >> 4) & 7;
    return "\x1b[0;" + std::to_string((fg < 8 ? 30 : 90) + ansiOrder[static_cast<std::size_t>(fg & 7)]) +
           ';' + std::to_string(40 + ansiOrder[static_cast<std::size_t>(bg)]) + 'm';
}

std::string screenPath(const Tool& tool, std::string_view name) {
    std::string path = name.find('/') == std::string_view::npos
                           ? tool.files.screenDirectory() + std::string(name)
                           : std::string(name);
    const std::size_t slash = path.rfind('/');
    // Only a dot after the last slash counts as an extension, so ../INTRO1 still gets .ANS.
    if (path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) {
        path += ".ANS";
    }
    return path;
}

// The rows up to the last one with anything on it.
int lastRowUsed(const terminal::Screen& screen) {
    for (int row = screenRows; row >= 1; --row) {
        for (int column = 1; column <= screenColumns; ++column) {
            const terminal::Cell& cell = screen.cell(row, column);
            // A space on a coloured background is visible, so it keeps its row.
            if (cell.glyph != ' ' || (cell.attr >> 4) != 0) {
                return row;
            }
        }
    }
    return 0;
}

void printRows(const Tool& tool, const terminal::Screen& screen) {
    for (int row = 1, last = lastRowUsed(screen); row <= last; ++row) {
        std::string line;
        // No attribute equals -1, so each coloured row opens with a sequence of its own.
        int colour = -1;
        int end = screenColumns;
        // Plain text ends where the row's characters do.
        while (!tool.colours && end > 0 && screen.cell(row, end).glyph == ' ') {
            --end;
        }
        for (int column = 1; column <= end; ++column) {
            const terminal::Cell& cell = screen.cell(row, column);
            if (tool.colours && cell.attr != colour) {
                line += colourSequence(cell.attr);
                colour = cell.attr;
            }
            const char glyph = static_cast<char>(cell.glyph);
            line += shownText(std::string_view(&glyph, 1), tool.charset);
        }
        if (tool.colours) {
            // Reset before the newline, or the last background could run on into the next line.
            line += "\x1b[0m";
        }
        tool.out << line << '\n';
    }
}

}  // namespace

int showScreen(const Tool& tool, std::string_view name) {
    const std::string path = screenPath(tool, name);
    terminal::Screen screen;
    terminal::AnsiConsole console(screen);
    onFile("cannot read", path, [&] {
        RawReader reader(path);
        std::array<char, 4096> buffer{};
        // A length of 10000 goes through as 4096, 4096 and 1808 bytes.
        for (std::int64_t left = reader.length(); left > 0;) {
            const auto size = static_cast<std::size_t>(std::min<std::int64_t>(left, buffer.size()));
            console.write(reader.read(buffer.data(), size));
            left -= static_cast<std::int64_t>(size);
        }
        return 0;
    });
    printRows(tool, screen);
    return succeeded;
}

}  // namespace sky::admin
