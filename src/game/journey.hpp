// The journey to SKY HOLLOW: turn after turn of random encounters, within the
// run's limit of encounters and once a day (the sysop excepted).
#pragma once

namespace sky {
struct Session;
}

namespace sky::game {

// Returns to the main menu when the caller turns back, is refused, or has
// used up the run's encounters.
void takeJourney(Session& s);

}  // namespace sky::game
