// The small leather pouch: gold, a scorpion or nothing at all.
#include <array>

#include "base/numbers.hpp"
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

constexpr std::array pouchHead{
    line("", 10), line("A SMALL LEATHER POUCH", 2),  line("You feel lucky today..", 15),
    line("", 10), piece("Do you pick it up ? ", 15), piece("  [Y/N] ", 10),
};

constexpr Gains goldPays{.skill = 1, .experience = 5};

constexpr std::array stung{
    line("", 13),
    line("As you reach for the pouch a SCORPION stings your hand!", 10),
    line("Your EXPERIENCE decreases!", 2),
};
// Losses are negative gains, so addGains handles them with no separate subtraction.
constexpr Gains stungCosts{.defence = -1, .experience = -5};

constexpr std::array vanished{
    line("", 10),
    line("It mysteriuosly VANISH'S before your eyes!", 10),
};

constexpr std::array leftBe{
    line("", 13),
    line("You leave it be", 13),
};

constexpr std::array vanishes{
    line("", 13),
    line("It vanishes before your eyes", 13),
};

// The gold is random, but the skill and experience in goldPays are fixed: a draw of 2500 adds 2500
// gold, 1 skill and 5 experience.
void findGold(Session& s) {
    terminal::printText(s, line("", 13));
    const std::int32_t gold = terminal::randomNumber(s, 1, 100000);
    // The false arguments hold back the line end, so the three calls build one line.
    terminal::printCoded(s, "`2You pick it up and find `0", false);
    terminal::printCoded(s, numberText(gold), false);
    terminal::printCoded(s, " `2GOLD");
    addTo(s.totals.gold, gold);
    addGains(s.totals, goldPays);
}

void pickUp(Session& s) {
    // 4 and 5 lead to gold, 1 and 2 to the sting, and 3 is left for the vanishing pouch, which
    // changes no totals.
    const std::int32_t luck = terminal::randomNumber(s, 1, 5);
    if (luck >= 4) {
        findGold(s);
    } else if (luck <= 2) {
        terminal::printTexts(s, stung);
        addGains(s.totals, stungCosts);
    } else {
        terminal::printTexts(s, vanished);
    }
}

}  // namespace

// Only an exact Y can change the totals. N and any other answer, an empty one included, differ
// just in the text shown.
void leatherPouch(Session& s) {
    terminal::printTexts(s, pouchHead);
    const Text answer = plainAnswer(s);
    if (answer == "Y") {
        pickUp(s);
    } else if (answer == "N") {
        terminal::printTexts(s, leftBe);
    } else {
        terminal::printTexts(s, vanishes);
    }
}

}  // namespace sky::game
