// The High Chancellor's test: guess his number from 1 to 99 in five tries
// for 50,000 gold, once a run and never on a day already played.
#pragma once

namespace sky {
struct Session;
}

namespace sky::game {

void visitChancellor(Session& s);

}  // namespace sky::game
