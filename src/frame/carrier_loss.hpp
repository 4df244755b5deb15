// The caller hanging up: once the watch is armed for a remote caller, loss of
// carrier ends the visit with a local notice and one node-log line, and
// nothing of the visit is saved. A new caller whose port never opened has
// the record the start-up made for him taken back.
#pragma once

namespace sky {
struct Session;
}

namespace sky::frame {

// Turns the watch on, unless the caller sits at the node's own keyboard.
void armCarrierWatch(Session& s);

void onCarrierLost(Session& s);

}  // namespace sky::frame
