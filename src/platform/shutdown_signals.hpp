// The signals a node reacts to while a door runs: SIGTERM, SIGHUP and SIGINT
// ask it to end (they only raise a flag and wake the sleep), SIGWINCH has the
// sysop's view drawn anew, SIGPIPE is ignored so a caller gone mid-write is a
// failed write, not a dead door.
#pragma once

#include "platform/node_events.hpp"

namespace sky::platform {

// Installs the handlers for the rest of the process and unblocks their
// signals; the first thing a door's main does, so that no moment of its life
// is left to the default action, which would end it with a non-zero status.
// Calling it again does nothing.
void installSignalHandlers();

// Points the handlers at one NodeEvents while it lives (installing them
// first if need be). An ending asked for before it came is passed on at
// once. One at a time per process.
class ShutdownSignals {
public:
    explicit ShutdownSignals(NodeEvents& events);
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;
};

}  // namespace sky::platform
