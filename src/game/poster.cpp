#include "game/poster.hpp"

#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "game/answers.hpp"
#include "game/encounters.hpp"
#include "players/rewards.hpp"
#include "session/session.hpp"

namespace sky::game {

namespace {

using terminal::coded;
using terminal::printCoded;

// Keep this in capitals: wantedPoster compares it with upper-cased text, and claimReward stores
// it.
constexpr std::string_view noFairy = "FAIRY NO";

constexpr std::array posterTop{
    coded(""),
    coded("`2A WANTED POSTER"),
    coded("`0It reads............"),
    coded(""),
    coded("`%-=-=-=-=-=-=-=-"),
    coded("`0REWARD OFFERED"),
    coded("`%-=-=-=-=-=-=-=-"),
    coded(""),
};

constexpr std::array posterBottom{
    coded("`0if you can deliver a `2FAIRY `0"),
    coded(""),
};

void claimReward(Session& s, const PosterForm& form) {
    // Written back to the host at exit, which takes the fairy away.
    s.dropFile[door_files::DropLine::Fairy] = noFairy;
    printCoded(s, form.claimed);
    printCoded(s, "`3and turn the `4FAIRY `3over to `0SKYHOLLOW`1....");
    terminal::printTexts(s, form.seeker);
    printCoded(s, "");
    printCoded(s, form.awarded);
    addTo(s.totals.gold, form.rewardGold);
    players::awardBonusPoints(s);
}

void refuseReward(Session& s, const PosterForm& form) {
    printCoded(s, "`1OK... KEEP YOUR STINKIN FAIRY `0!");
    printCoded(s, form.displeased);
    printCoded(s, "");
}

}  // namespace

void wantedPoster(Session& s) {
    const PosterForm& form = s.release.poster;
    terminal::printTexts(s, posterTop);
    printCoded(s, form.offer);
    terminal::printTexts(s, posterBottom);
    if (upperCase(s.dropFile[door_files::DropLine::Fairy]) == noFairy) {
        printCoded(s, "`0You can not claim the reward... You have NOT brought a FAIRY with you!");
        return;
    }
    printCoded(s, "`3It appears you have a `0FAIRY `3with you.... ", form.fairyLineEnd);
    printCoded(s, "`3Would you like to claim the `0REWARD ? [Y/N] ", false);
    if (plainAnswer(s) == "Y") {
        claimReward(s, form);
    } else {
        refuseReward(s, form);
    }
}

}  // namespace sky::game
