// The old wagon with the broken wheel. The first repair of the day is sure
// to pay; after that it fails or costs experience.
#include <array>

#include "game/answers.hpp"
#include "game/encounters.hpp"
#include "session/session.hpp"
#include "session/totals.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/random.hpp"

namespace sky::game {

namespace {

using terminal::line;
using terminal::piece;

constexpr std::array wagonNote{
    line("", 2),
    line("An old WAGON with a broken wheel is beside the road...... ", 10),
    line("On it is attached a note that says :", 10),
    line("", 10),
    line("Can you fix my wagon.... I am OLD and LOST", 10),
    line("I will send you some GOLD if it is fixed when i return.", 10),
    line("But, i may not find my way back to the WAGON", 10),
    line("", 10),
    piece("Try and FIX the WAGON ? ", 2),
    piece("  [Y/N] ", 10),
};

constexpr std::array fixed{
    line("", 10),
    line("You easily fix the WAGON and leave a note for the owner", 10),
};
constexpr Gains fixedPays{.skill = 1, .experience = 10, .gold = 1000};

constexpr std::array beyondRepair{
    line("", 10),
    line("The WAGON is beyond repair. You CAN'T fix it!", 10),
};

constexpr std::array jumped{
    line("", 10),
    line("As you start to fix the wagon, you are jumped from behind!", 10),
    line("You lose some of your EXPERIENCE POINTS!", 10),
};
// Negative, because addGains is the one path for both rewards and losses here.
constexpr Gains jumpedCosts{.experience = -10};

constexpr std::array burnt{
    line("", 10),
    line("You tear up the NOTE so no one else will see it and set FIRE to the WAGON", 10),
    line("", 10),
};
constexpr Gains burntPays{.defence = 2};

constexpr std::array ignored{
    line("", 10),
    line("You just IGNORE the WAGON and leave this place..... ", 10),
    line("", 10),
};
constexpr Gains ignoredPays{.charm = 2};

void tryToFix(Session& s) {
    if (!s.wagonFixedToday) {
        terminal::printTexts(s, fixed);
        addGains(s.totals, fixedPays);
        s.wagonFixedToday = true;
    } else if (terminal::randomNumber(s, 1, 6) >= 4) {
        terminal::printTexts(s, beyondRepair);
    } else {
        terminal::printTexts(s, jumped);
        addGains(s.totals, jumpedCosts);
    }
}

}  // namespace

// Every answer has an outcome: Y tries the repair, N pays 2 defence for burning the wagon, and
// anything else, an empty answer included, counts as ignoring it and pays 2 charm. Neither of the
// last two touches s.wagonFixedToday, so the sure repair is still there if the wagon turns up
// again.
void brokenWagon(Session& s) {
    terminal::printTexts(s, wagonNote);
    const Text answer = plainAnswer(s);
    if (answer == "Y") {
        tryToFix(s);
    } else if (answer == "N") {
        terminal::printTexts(s, burnt);
        addGains(s.totals, burntPays);
    } else {
        terminal::printTexts(s, ignored);
        addGains(s.totals, ignoredPays);
    }
}

}  // namespace sky::game
