// The signals a node reacts to while a door runs: SIGTERM, SIGHUP and SIGINT
// ask it to end (they only raise a flag and wake the sleep), SIGPIPE is
// ignored so a caller gone mid-write is a failed write, not a dead door.
#pragma once

#include <signal.h>

#include <array>

#include "platform/node_events.hpp"

namespace sky::platform {

// Installs the handlers for one NodeEvents and puts the old ones back when it
// goes. One at a time per process.
class ShutdownSignals {
public:
    explicit ShutdownSignals(NodeEvents& events);
    ~ShutdownSignals();
    ShutdownSignals(const ShutdownSignals&) = delete;
    ShutdownSignals& operator=(const ShutdownSignals&) = delete;

private:
    static constexpr std::array<int, 5> handled = {SIGTERM, SIGHUP, SIGINT, SIGPIPE, SIGTTOU};
    std::array<struct sigaction, handled.size()> previous_{};
};

}  // namespace sky::platform
