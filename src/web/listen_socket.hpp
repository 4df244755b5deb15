// The gateway's listening socket: the one systemd passed when it started
// the gateway for a socket unit, or one bound to ADDR:PORT.
#pragma once

#include <string>

namespace sky::web {

struct Listener {
    int fd = -1;
    bool fromSystemd = false;
    std::string error;  // why there is none
};

// "127.0.0.1:8023", "[::1]:8023" or ":8023" (every address).
Listener openListener(const std::string& listen);

}  // namespace sky::web
