// The encounters a turn of the journey may draw. Each shows itself, reads
// the caller's answer if it asks one, and adds what it pays to the totals;
// the turn's pause follows.
#pragma once

namespace sky {
struct Session;
}

namespace sky::game {

void wishingWell(Session& s);
void meetMerlin(Session& s);
void brokenWagon(Session& s);
void leatherPouch(Session& s);
void wantedPoster(Session& s);
void lodgeDoor(Session& s);

}  // namespace sky::game
