#include "game/journey.hpp"

#include <array>

#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "game/answers.hpp"
#include "game/encounters.hpp"
#include "game/sack.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"
#include "terminal/random.hpp"

namespace sky::game {

namespace {

using terminal::coded;
using terminal::line;
using terminal::piece;

constexpr std::array sysopLetThrough{
    coded(""),
    coded("`5SysOp `!feature `4ACTIVATED`0"),
    coded(""),
};

constexpr std::array refusal{
    coded("Your `@FUTURE`2 does not look good `@TODAY`2!"),
    coded("Try again `%TOMORROW`2"),
};

constexpr std::array tired{
    line("", 2),
    piece("You are to tired to continue and decide to return to ", 2),
    line("THE REALM", 10),
};

constexpr std::array goOn{
    line("", 10),
    line("You eagerly continue your journey", 10),
    line("", 10),
    piece("[", 2),
    piece("C", 13),
    line("]ontinue", 2),
    piece("[", 2),
    piece("R", 13),
    line("]eturn", 2),
    line(" ", 2),
    piece("SKY HOLLOW ", 5),
};

constexpr std::array nothing{
    line("", 2),
    line("NOTHING.... and continue on. ", 2),
};

// Outcomes 1 to 6 of the eight-way draw; 7 and 8 find nothing.
constexpr std::array<void (*)(Session&), 6> encounters{
    wishingWell, meetMerlin, brokenWagon, leatherPouch, lodgeDoor, wantedPoster,
};

// The configured sysop may journey again on a day he has played; his name is
// compared trimmed but in its letter case.
bool letThrough(Session& s) {
    if (s.playState != PlayState::PlayedToday) {
        return true;
    }
    if (trim(s.setUp.sysopName()) == trim(s.callerName)) {
        terminal::printTexts(s, sysopLetThrough);
        return true;
    }
    terminal::printTexts(s, refusal);
    terminal::pauseForEnter(s);
    return false;
}

bool encountersLeft(Session& s) {
    if (s.encountersDone < s.encounterLimit) {
        return true;
    }
    terminal::printTexts(s, tired);
    terminal::pauseForEnter(s);
    return false;
}

bool goesOn(Session& s) {
    terminal::printTexts(s, goOn);
    const Text answer = answerTo(s, {.lineEnd = true, .text = "(C,R) ", .colour = 8});
    // An empty answer counts as going on; R and other keys end the journey.
    return answer == "C" || answer.empty();
}

void meetSomething(Session& s) {
    terminal::printText(s, line("After what seems like hours you stumble upon", 2));
    const std::int32_t drawn = terminal::randomNumber(s, 1, 8);
    if (drawn >= 1 && drawn <= std::ssize(encounters)) {
        // Draws start at 1 and the table at 0: a draw of 4 takes index 3, leatherPouch.
        encounters.at(static_cast<std::size_t>(drawn - 1))(s);
    } else {
        terminal::printTexts(s, nothing);
    }
}

bool takeTurn(Session& s) {
    if (!letThrough(s)) {
        return false;
    }
    // Comes before the limit check, so findSack also runs on a turn that ends there or at the
    // question.
    findSack(s);
    if (!encountersLeft(s) || !goesOn(s)) {
        return false;
    }
    meetSomething(s);
    terminal::pauseForEnter(s);
    // A draw that finds nothing counts as well.
    addTo(s.encountersDone, 1);
    return true;
}

}  // namespace

void takeJourney(Session& s) {
    while (takeTurn(s)) {
    }
    // Used up: refused for the rest of the run, and of the day once saved.
    if (s.encountersDone >= s.encounterLimit) {
        // With a limit of 3, the fourth turn stops at the limit with 3 done, and the state is set.
        // Turning back after 2 leaves it alone.
        s.playState = PlayState::PlayedToday;
    }
}

}  // namespace sky::game
