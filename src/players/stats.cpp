#include "players/stats.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "base/numbers.hpp"
#include "base/texts.hpp"
#include "players/mail.hpp"
#include "session/session.hpp"
#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"

namespace sky::players {

namespace {

using terminal::printCoded;

void showStats(Session& s) {
    const SessionTotals& t = s.totals;
    const std::array<std::pair<std::string_view, std::int64_t>, 13> rows{{
        {"`0     STRENGTH : `2", t.strength},
        {"`0        CHARM : `2", t.charm},
        {"`0      DEFENCE : `2", t.defence},
        {"`0FOREST FIGHTS : `2", t.forestFights},
        {"`0 HUMAN FIGHTS : `2", t.humanFights},
        {"`0    HITPOINTS : `2", t.hitPoints},
        {"`0        SKILL : `2", t.skill},
        {"`0         LAYS : `2", t.lays},
        {"`0   EXPERIENCE : `2", t.experience},
        {"`0         GOLD : `2", t.gold},
        {"`0         GEMS : `2", t.gems},
        {"`0         KIDS : `2", t.kids},
        {"`0 BONUS POINTS : `2", t.bonusPoints},
    }};
    printCoded(s, "`@YOUR STATS`2....`0 for this GAME PLAY!");
    printCoded(s, "`2ACCOUNT # : `!" + s.lordAccount);
    printCoded(s, "`2-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
    for (const auto& [label, value] : rows) {
        printCoded(s, Text(label) + numberText(value));
    }
    printCoded(s, "");
}

// The sysop's check that the mail carries every kind of change.
void raiseAll(SessionTotals& t) {
    for (std::int16_t* field : {&t.strength, &t.charm, &t.defence, &t.forestFights, &t.humanFights,
                                &t.hitPoints, &t.skill, &t.gems}) {
        addTo(*field, 10);
    }
    addTo(t.lays, 2);
    addTo(t.experience, 50);
    addTo(t.gold, 1000);
    addTo(t.kids, 1);
    addTo(t.bonusPoints, 1000);
}

}  // namespace

void statsAndMessenger(Session& s, std::int16_t mode) {
    addTo(s.totals.experience, s.release.mail.experienceEachTime);
    if (mode == statsScreen) {
        for (;;) {
            showStats(s);
            printCoded(s, s.release.mail.checkRaiseQuestion, false);
            terminal::readInput(
                s, {.maxKeys = 1, .idleMinutes = 1, .lineEnd = true, .text = "(Y/N) ", .colour = 10});
            if (upperCase(s.inputText) != "Y") {
                break;
            }
            raiseAll(s.totals);
        }
        terminal::pauseForEnter(s);
    }
    writeMessengerMail(s);
}

}  // namespace sky::players
