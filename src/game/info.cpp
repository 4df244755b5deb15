/*
 * Plays one short scene: the meeting text, a single-key question and one of three endings, then a
 * pause for Enter. Q hands over to questionOldMan and the other two endings are printed here, with
 * no change to the visit's totals.
 */
#include "game/info.hpp"

#include <array>

#include "base/texts.hpp"
#include "game/old_man.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"
#include "terminal/status_lines.hpp"

namespace sky::game {

namespace {

using terminal::line;
using terminal::piece;

// The last piece leaves its line open so that the (A,Q,L) prompt follows on the same line.
constexpr std::array meeting{
    line("", 10),
    line("As you get closer to read the carvings you notice something...", 2),
    line("Someone else is here.", 10),
    piece("It is ", 10),
    line("OLE MAN", 2),
    piece("You cautiously approach the", 10),
    line(" OLE MAN ", 2),
    line("He seems to not notice you..... ", 10),
    line("", 10),
    piece("[", 2),
    piece("A", 13),
    line("]ttack", 2),
    piece("[", 2),
    piece("Q", 13),
    line("]uestion", 2),
    piece("[", 2),
    piece("L", 13),
    piece("]", 2),
    line("eave", 2),
    line("", 2),
    piece("OTHER WORLDS ", 5),
};

constexpr std::array attack{
    line("", 10),
    line("You jump on the OLE MAN.....", 2),
    line("", 10),
    line("In an instant the OLE MAN has you pinned to the ground", 10),
    piece("HE SAYS : ", 2),
    line("Don't mess with me KID.... I'll feed you to the DRAGON!", 10),
    line("", 10),
    line("The OLE MAN then lets you up and asks if you're OK?", 2),
    line("You shake your head and quickly run off!", 10),
    line("You wonder who the HELL was that?", 2),
    line("", 10),
};

}  // namespace

void showInfo(Session& s) {
    terminal::drawStatusLines(s);
    terminal::printTexts(s, meeting);
    terminal::readInput(s,
                        {.maxKeys = 1, .idleMinutes = 1, .lineEnd = true, .text = "(A,Q,L) ", .colour = 8});
    // Upper-cased because the comparisons below use capitals, so a typed q works like Q.
    const Text choice = upperCase(s.inputText);
    if (choice == "Q") {
        questionOldMan(s);
    } else if (choice == "A") {
        terminal::printTexts(s, attack);
    } else {
        // L has no test of its own: it lands here together with an empty answer and unlisted keys.
        terminal::printColour(s,
                              {.text = "You continue on your Journey.....", .colour = 10, .lineEnd = true});
    }
    terminal::pauseForEnter(s);
}

}  // namespace sky::game
