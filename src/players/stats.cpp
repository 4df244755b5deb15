#include "players/stats.hpp"

#include <algorithm>

#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "players/mail.hpp"
#include "session/session.hpp"
#include "session/totals.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"

namespace sky::players {

namespace {

using terminal::printCoded;

// The labels stand right-aligned before the colon.
constexpr std::size_t labelWidth = 13;

// The sysop's check that the mail carries every kind of change.
constexpr Gains checkRaise{
    .strength = 10,
    .charm = 10,
    .defence = 10,
    .forestFights = 10,
    .humanFights = 10,
    .hitPoints = 10,
    .skill = 10,
    .lays = 2,
    .gems = 10,
    .kids = 1,
    .experience = 50,
    .gold = 1000,
    .bonusPoints = 1000,
};

void showStats(Session& s) {
    printCoded(s, "`@YOUR STATS`2....`0 for this GAME PLAY!");
    printCoded(s, "`2ACCOUNT # : `!" + s.dropFile[door_files::DropLine::Account]);
    printCoded(s, "`2-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
    for (const TotalField& field : totalFields) {
        const Text padding(labelWidth - std::min(labelWidth, field.label.size()), ' ');
        printCoded(s, "`0" + padding + Text(field.label) + " : `2" + numberText(field.member.of(s.totals)));
    }
    printCoded(s, "");
}

}  // namespace

void statsAndMessenger(Session& s, StatsMode mode) {
    // Added on each call in either mode; 0.54 and 0.53 give 10.
    addTo(s.totals.experience, s.release.mail.experienceEachTime);
    if (mode == StatsMode::StatsScreen) {
        for (;;) {
            showStats(s);
            printCoded(s, s.release.mail.checkRaiseQuestion, false);
            terminal::readInput(
                s, {.maxKeys = 1, .idleMinutes = 1, .lineEnd = true, .text = "(Y/N) ", .colour = 10});
            // Either case of Y counts; another answer, an empty one included, ends the loop.
            if (upperCase(s.inputText) != "Y") {
                break;
            }
            // Raises add up, and the loop shows the new totals: two Y answers give 20 strength and
            // 2000 gold.
            addGains(s.totals, checkRaise);
        }
        terminal::pauseForEnter(s);
    }
    writeMessengerMail(s);
}

}  // namespace sky::players
