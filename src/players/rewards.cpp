#include "players/rewards.hpp"

#include "base/numbers.hpp"
#include "frame/random.hpp"
#include "frame/session.hpp"
#include "terminal/colour_output.hpp"

namespace sky::players {

void awardBonusPoints(Session& s) {
    terminal::printCoded(s, "");
    const std::int32_t points = frame::draw(s, 100000, 1);
    terminal::printCoded(s, "`~" + numberText(points) + " `5BONUS POINTS `4awarded`2.... ");
    terminal::printCoded(s, "");
    addTo(s.totals.bonusPoints, points);
    terminal::printCoded(s, "`0You now have `$" + numberText(s.totals.bonusPoints) + " `5BONUS POINTS!");
}

}  // namespace sky::players
