/*
 * Draws a random award and reports it to the caller along with the new total.
 */
#include "players/rewards.hpp"

#include "base/numbers.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/random.hpp"

namespace sky::players {

void awardBonusPoints(Session& s) {
    terminal::printCoded(s, "");
    const std::int32_t points = terminal::randomNumber(s, 1, 100000);
    terminal::printCoded(s, "`~" + numberText(points) + " `5BONUS POINTS `4awarded`2.... ");
    terminal::printCoded(s, "");
    // Added before the total is printed: 500 held and 2000 drawn are reported as 2500.
    addTo(s.totals.bonusPoints, points);
    terminal::printCoded(s, "`0You now have `$" + numberText(s.totals.bonusPoints) + " `5BONUS POINTS!");
}

}  // namespace sky::players
