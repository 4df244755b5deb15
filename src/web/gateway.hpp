// skyhol-web's event loop on libwebsockets: the page's files served from the
// web directory, /ws upgraded for callers whose page may call, and for each
// one the front door on a socket pair, bytes passed both ways with a bounded
// amount held, until either side ends.
#pragma once

#include "web/gateway_options.hpp"

namespace sky::web {

// Runs until SIGTERM or SIGINT; the exit status (0, or 71 when the gateway
// could not start, told to the system log).
int runGateway(const GatewayOptions& options);

}  // namespace sky::web
