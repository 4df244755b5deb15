/*
 * Runs a number-guessing game for gold behind two gates: playState, which takeJourney sets to
 * PlayedToday when the encounters run out, and chancellorSeen, which playTest sets when a game
 * ends, won or lost. visitChancellor checks both before making the offer, and the game starts on a
 * yes. A win goes straight into the visit's totals. Whichever way the visit goes, it ends with a
 * pause for Enter.
 */
#include "game/chancellor.hpp"

#include <array>
#include <cstdint>

#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "session/screen_files.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"
#include "terminal/random.hpp"

namespace sky::game {

namespace {

using terminal::coded;

constexpr std::int16_t tries = 5;
// The won text spells out this amount, so the two must be changed together.
constexpr std::int32_t prizeGold = 50000;

constexpr std::array busy{
    coded(""),
    coded("`2The `4CHANCELLOR `2is very busy!"),
};

constexpr std::array playedToday{
    coded("`2and `%YOU SIR `2have been here earlier today."),
    coded("`2The `4CHANCELLOR `2has no more time for you"),
    coded("`%BEGONE WITH YOU"),
    coded(""),
};

constexpr std::array offer{
    coded(""),
    coded("But, `4HE `2will pay you `$GOLD `2if you can `3PASS `2a few tests......"),
};

constexpr std::array test{
    coded(""),
    coded("`^Very Well`2, here is a test"),
    coded(""),
    coded("Guess the Number I am thinking of in 5 tries or Less"),
    coded("`2It is `5MORE than 1`2 and `@LESS than 100"),
};

constexpr std::array lower{coded(""), coded("`#The number is LOWER`2")};
constexpr std::array higher{coded(""), coded("`@The number is HIGHER`2")};

constexpr std::array won{
    coded(""),
    coded("`2Thats it!.. `1AMAZING`2 the `4CHANCELLOR `2mumbles"),
    coded("You recieve `$50,000 GOLD COINS `2for that AMAZING feat!"),
};

// Whether the caller accepted the offer.
bool offerAccepted(Session& s) {
    terminal::printTexts(s, offer);
    terminal::readInput(
        s, {.maxKeys = 1, .idleMinutes = 180, .text = "Do you accept? [Y/N] ", .colour = 13, .echo = true});
    // Anything but Y declines, an empty answer included, and leaves chancellorSeen unset so the
    // offer can be made again.
    if (upperCase(s.inputText) == "Y") {
        return true;
    }
    terminal::printCoded(s, "`#Then QUIT wasting `2MY TIME");
    return false;
}

void playTest(Session& s) {
    terminal::printTexts(s, test);
    const std::int32_t secret = terminal::randomNumber(s, 1, 99);
    // The sysop may watch the game; the caller must not see the answer.
    terminal::localLine(s, numberItem(secret), 15);
    // The loop has no condition of its own; it ends on a correct guess or after the fifth wrong
    // one.
    for (std::int16_t tried = 1;; ++tried) {
        terminal::readInput(
            s,
            {.maxKeys = 0, .idleMinutes = 180, .text = "What is your guess?  ", .colour = 15, .echo = true});
        // Kept as a double and not rounded, so a value of 50.5 against a secret of 50 is answered
        // LOWER and uses up a try.
        const double guess = numericValue(s.inputText);
        if (secret < guess) {
            terminal::printTexts(s, lower);
        } else if (secret > guess) {
            terminal::printTexts(s, higher);
        } else {
            terminal::printTexts(s, won);
            addTo(s.totals.gold, prizeGold);
            break;
        }
        // Reached after a wrong guess only, with the hint already printed. On the fifth, tried is
        // 5 and the number is revealed.
        if (tried == tries) {
            terminal::printCoded(s, "`2The number was `#" + numberText(secret));
            terminal::printCoded(s, "`2You `^CAN NOT `2see the `4CHANCELLOR");
            break;
        }
    }
    s.chancellorSeen = -1;
}

}  // namespace

void visitChancellor(Session& s) {
    session::sendScreen(s, "CHANCE");
    terminal::printTexts(s, busy);
    if (s.playState == PlayState::PlayedToday) {
        terminal::printTexts(s, playedToday);
    } else if (s.chancellorSeen != 0) {
        terminal::printCoded(s, "`2Come back tomorrow`2");
    } else if (offerAccepted(s)) {
        playTest(s);
    }
    terminal::pauseForEnter(s);
}

}  // namespace sky::game
