// The visit's hold on SKYHOL.LCK in the door's directory, from the player
// file's search to the record's save: the sysop's tool moves records only
// while no node holds its byte, since a node writes its record back by
// number. A visit never fails for it: a lock file that cannot be opened, or
// the tool holding it past a short wait, leaves the visit to go on without
// it, and the system log says so.
#pragma once

#include "base/texts.hpp"

namespace sky {
struct Session;
}

namespace sky::players {

Text visitLockPath(const Session& s);

void holdVisitLock(Session& s);
void releaseVisitLock(Session& s);

}  // namespace sky::players
