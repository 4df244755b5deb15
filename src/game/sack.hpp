// The sack of gold, found at the start of the first turn of a run.
#pragma once

namespace sky {
struct Session;
}

namespace sky::game {

// Does nothing once the sack has been found in this run.
void findSack(Session& s);

}  // namespace sky::game
