#include "frame/main_menu.hpp"

#include <array>
#include <string_view>

#include "base/endings.hpp"
#include "base/texts.hpp"
#include "game/chancellor.hpp"
#include "game/colour_codes.hpp"
#include "game/info.hpp"
#include "game/journey.hpp"
#include "players/stats.hpp"
#include "session/screen_files.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"
#include "terminal/status_lines.hpp"

namespace sky::frame {

namespace {

using terminal::coded;
using terminal::line;
using terminal::piece;

constexpr std::array menuHead{
    line("", 10),
    coded("`5OTHER PLACES `0...................."),
    coded("`0You have entered a place where `2TIME `0and `2SPACE `0are one....."),
    coded("`0Many `2SECRET PLACES `0and `2THINGS `0exist in `2SKY HOLLOW`0!"),
    coded("`0You are limited only by your imagination.`2"),
    coded("`0A sign post up ahead shows :   `2SKY HOLLOW `05 `2KILOMETERS`0......"),
    line("", 10),
    coded("`0You notice a large `2OAK `0tree with some very `2OLD LOOKING `0carvings on it."),
    line("It reads : ", 10),
    line("", 10),
    line("-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-", 10),
    line("", 10),
};

// Shown only to the sysop.
constexpr std::array sysopChoice{
    piece("[", 2),          piece("S", 13),  piece("]", 2),
    piece("ySop Menu ", 2), piece("* ", 13), line("SysOp FEATURE ON", 12),
};

// The last piece ends no line, so the prompt follows on the same one.
constexpr std::array menuTail{
    line("", 2),
    piece("OTHER WORLDS ", 5),
};

constexpr std::array sysopHeading{
    line("", 12),
    line("SYSOP IS ON", 12),
    line("ENTERING EXTRA FEATURES", 13),
    line("", 15),
};

// These numbers, the prompt in sysopMenu and its comparisons belong together: a new option needs a
// change in all three.
constexpr std::array sysopOptions{
    coded("`0S`2ySop `0O`2ptions"),         coded(""),
    coded("`$[`!1`$] `%Screen `#TEST `01"), coded("`$[`!2`$] `%Screen `#TEST `02"),
    coded("`$[`!3`$] `%Color Codes  "),     coded("`$[`!4`$] `%Your STATS"),
    coded("`$[`!5`$] `8Not Used Yet "),     coded(""),
};

constexpr std::array roadTexts{
    line("", 10),
    line("You take the road to SKY HOLLOW", 2),
    line("On your journey you see many wonderous sights.....", 2),
};

void showMenu(Session& s) {
    terminal::printTexts(s, menuHead);
    terminal::printTexts(s, s.release.menu.choices);
    if (callerIsSysop(s)) {
        terminal::printTexts(s, sysopChoice);
    }
    terminal::printTexts(s, menuTail);
}

// Does not ask who is calling: mainLoop checks callerIsSysop before it comes here.
void sysopMenu(Session& s) {
    for (;;) {
        terminal::printTexts(s, sysopHeading);
        terminal::printTexts(s, sysopOptions);
        terminal::readInput(
            s, {.maxKeys = 1, .idleMinutes = 1, .lineEnd = true, .text = "(1,2,3,4,5) ", .colour = 10});
        terminal::printCoded(s, "`%");
        const Text choice = s.inputText;
        if (choice == "1") {
            session::sendScreen(s, "SCREEN1");
        } else if (choice == "2") {
            session::sendScreen(s, "SCREEN2");
        } else if (choice == "3") {
            game::showColourCodes(s);
        } else if (choice == "4") {
            players::statsAndMessenger(s, players::StatsMode::StatsScreen);
        } else {
            // Any input but 1 to 4, an empty one included, goes back to the main menu.
            return;
        }
    }
}

}  // namespace

bool callerIsSysop(const Session& s) {
    return s.setUp.sysopName() == s.callerName;
}

void mainLoop(Session& s) {
    for (;;) {
        terminal::drawStatusLines(s);
        showMenu(s);
        terminal::readInput(
            s, {.maxKeys = 1, .idleMinutes = 1, .lineEnd = true, .text = s.release.menu.prompt, .colour = 8});
        // Folded to upper case, so j works like J.
        const Text choice = upperCase(s.inputText);
        // In a release without the chancellor, V matches no branch and just brings the menu again.
        if (choice == "V" && s.release.menu.chancellor) {
            game::visitChancellor(s);
        } else if (choice == "S") {
            // For any other caller S passes without a word, as the menu did not offer it to him.
            if (callerIsSysop(s)) {
                sysopMenu(s);
            }
        } else if (choice == "I") {
            game::showInfo(s);
        } else if (choice == "J") {
            terminal::printTexts(s, roadTexts);
            game::takeJourney(s);
        } else if (choice == "R") {
            // endingAfter catches this and makes returnToHost the next step, unless another ending
            // has already begun.
            throw ReturnRequested{};
        }
    }
}

}  // namespace sky::frame
