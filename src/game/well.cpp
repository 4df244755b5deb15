// The wishing well: every wish is granted, and two of them draw how much.
#include <array>
#include <optional>

#include "base/numbers.hpp"
#include "game/answers.hpp"
#include "game/encounters.hpp"
#include "session/session.hpp"
#include "session/totals.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/random.hpp"

namespace sky::game {

namespace {

using terminal::coded;
using terminal::line;

constexpr std::array wellHead{
    line("", 10),
    line("A WISHING WELL", 10),
    line("-=-=-=-=-=-=-=-", 2),
    line("Make a wish and see if you are LUCKY!", 10),
    line("", 2),
    coded("`%1`$....`#STRENGTH                 `%A`$....`3GEMS"),
    coded("`%2`$....`@CHARM                    `%B`$....`2KIDS"),
    coded("`%3`$....`!DEFENCE"),
    coded("`%4`$....`0FOREST FIGHTS"),
    coded("`%5`$....`9HUMAN FIGHTS"),
    coded("`%6`$....`8HITPOINTS"),
    coded("`%7`$....`7SKILL"),
    coded("`%8`$....`6LAYS"),
    coded("`%9`$....`5EXPERIENCE"),
    coded("`%0`$....`4GOLD"),
    line("", 2),
};

constexpr std::array wellTail{
    line("", 2),
    line("You wonder if you were lucky today!", 10),
    line("", 2),
};

// A wish that draws its amount; only the sysop sees how much it was.
struct DrawnWish {
    // A pointer to member lets a table row name the total to raise; only std::int32_t totals fit
    // this type.
    std::int32_t SessionTotals::*total;
    // Upper limit handed to randomNumber, with 1 as the lower.
    std::int32_t most;
};

struct Wish {
    char key = 0;
    Gains gains;
    std::optional<DrawnWish> drawn;
};

// The keys must match the menu in wellHead, and each must stay unique, since wishingWell checks
// every row without stopping at a match. The array size has to grow with a new row.
constexpr std::array<Wish, 12> wishes{{
    {'1', {.strength = 5}, {}},
    {'2', {.charm = 5}, {}},
    {'3', {.defence = 5}, {}},
    {'4', {.forestFights = 1}, {}},
    {'5', {.humanFights = 1}, {}},
    {'6', {.hitPoints = 2}, {}},
    {'7', {.skill = 2}, {}},
    {'8', {.lays = 1}, {}},
    {'9', {}, DrawnWish{&SessionTotals::experience, 10000}},
    {'0', {}, DrawnWish{&SessionTotals::gold, 100000}},
    {'A', {.gems = 2}, {}},
    {'B', {.kids = 1}, {}},
}};

// Fixed gains are added first; they are empty for the two drawn wishes. For wish 0 with 1000 gold
// so far, a draw of 2500 makes the total 3500, and the local lines show 2500 and then 3500.
void grant(Session& s, const Wish& wish) {
    addGains(s.totals, wish.gains);
    if (wish.drawn) {
        const std::int32_t amount = terminal::randomNumber(s, 1, wish.drawn->most);
        std::int32_t& total = s.totals.*wish.drawn->total;
        addTo(total, amount);
        terminal::localLine(s, numberItem(amount));
        terminal::localLine(s, numberItem(total));
    }
}

}  // namespace

void wishingWell(Session& s) {
    terminal::printTexts(s, wellHead);
    const Text wish = answerTo(s, {.lineEnd = true, .text = "MAKE A WISH   ", .colour = 13});
    for (const Wish& offered : wishes) {
        // The size test comes first because front() on an empty string is undefined. An unknown or
        // longer answer grants nothing, yet wellTail is still printed.
        if (wish.size() == 1 && wish.front() == offered.key) {
            grant(s, offered);
        }
    }
    terminal::printTexts(s, wellTail);
}

}  // namespace sky::game
