/*
 * Draws the status lines, prints one constant table and waits for Enter. In a sample row the
 * character after a backtick is taken as the code and the next one is printed, so a backtick
 * followed by 11 shows a single 1 in the colour of code 1. Blank rows use line, which takes its
 * colour as a number.
 */
#include "game/colour_codes.hpp"

#include <array>

#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"
#include "terminal/status_lines.hpp"

namespace sky::game {

namespace {

using terminal::coded;
using terminal::line;

// The names are the sysop's labels, not the colour table's own.
constexpr std::array colourCodes{
    coded("`0C`2O`3L`4O`5R`6'`7S `9!"),
    coded("`0J`2ust like in `0LORD `%!"),
    line("", 10),
    coded("`11 = `1LIGHT BLUE"),
    coded("`22 = `2LIGHT GREEN"),
    coded("`33 = `3LIGHT CYAN"),
    coded("`44 = `4LIGHT RED"),
    coded("`55 = `5LIGHT MAGENTA"),
    coded("`66 = `6LIGHT YELLOW"),
    coded("`77 = `7LIGHT WHITE"),
    coded("`88 = `8GREY"),
    coded("`99 = `9BLUE"),
    coded("`00 = `0GREEN"),
    coded("`!! = `!CYAN"),
    coded("`@@ = `@RED"),
    coded("`## = `#MAGENTA"),
    coded("`$$ = `$YELLOW"),
    coded("`%% = `%WHITE"),
    line("", 15),
};

}  // namespace

void showColourCodes(Session& s) {
    terminal::drawStatusLines(s);
    terminal::printTexts(s, colourCodes);
    terminal::pauseForEnter(s);
}

}  // namespace sky::game
