#include "game/sack.hpp"

#include "base/numbers.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"
#include "terminal/random.hpp"

namespace sky::game {

void findSack(Session& s) {
    if (s.sack.found) {
        return;
    }
    const std::int32_t gold = terminal::randomNumber(s, 1, 100000);
    addTo(s.totals.gold, gold);
    terminal::printCoded(s, "");
    terminal::printCoded(s, "`2You find a sack with `0", false);
    terminal::printCoded(s, numberText(gold), false);
    terminal::printCoded(s, " `2GOLD COINS`0");
    terminal::printCoded(s, "");
    s.sack.found = true;
    terminal::pauseForEnter(s);
}

}  // namespace sky::game
