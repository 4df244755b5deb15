// Bonus points, the random award that several encounters end with.
#pragma once

namespace sky {
struct Session;
}

namespace sky::players {

// Draws 1 to 100000 bonus points, shows them and adds them to the totals.
void awardBonusPoints(Session& s);

}  // namespace sky::players
