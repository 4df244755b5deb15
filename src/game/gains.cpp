/*
 * Adds an outcome's gains to the visit's totals, one addTo call per field. A field new to
 * SessionTotals needs its own line here, or gains given in it would be lost without notice.
 */
#include "game/gains.hpp"

#include "base/numbers.hpp"

namespace sky::game {

void addGains(SessionTotals& totals, const Gains& gains) {
    addTo(totals.strength, gains.strength);
    addTo(totals.charm, gains.charm);
    addTo(totals.defence, gains.defence);
    addTo(totals.forestFights, gains.forestFights);
    addTo(totals.humanFights, gains.humanFights);
    addTo(totals.hitPoints, gains.hitPoints);
    addTo(totals.skill, gains.skill);
    addTo(totals.lays, gains.lays);
    addTo(totals.gems, gains.gems);
    addTo(totals.kids, gains.kids);
    addTo(totals.experience, gains.experience);
    addTo(totals.gold, gains.gold);
    addTo(totals.bonusPoints, gains.bonusPoints);
}

}  // namespace sky::game
