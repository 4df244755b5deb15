// MERLIN, who mostly does not notice the caller.
#include <array>

#include "game/encounters.hpp"
#include "players/rewards.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/random.hpp"

namespace sky::game {

namespace {

using terminal::coded;
using terminal::line;

constexpr std::array merlinHead{
    line("", 2),
    coded("`$MERLIN"),
    coded("`0You have encountered `2MERLIN`.... `0A GREAT WIZARD"),
};

}  // namespace

void meetMerlin(Session& s) {
    terminal::printTexts(s, merlinHead);
    // A draw of 1 or 2 reaches the last branch and earns bonus points, 3 prints that nothing
    // happens, and 4 to 6 means he overlooks the caller. The last branch has no test of its own,
    // so a changed limit above shifts it too.
    const std::int32_t mood = terminal::randomNumber(s, 1, 6);
    if (mood >= 4) {
        terminal::printCoded(s, "`0He does `^NOT `0notice you!");
    } else if (mood == 3) {
        terminal::printCoded(s, "`0NOTHING HAPPENS `2");
    } else {
        players::awardBonusPoints(s);
    }
}

}  // namespace sky::game
