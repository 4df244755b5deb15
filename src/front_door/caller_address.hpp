// Who called: the address and port of the peer of the connection on
// standard input, as systemd and inetd hand it over. A gateway that runs the
// front door on a socket pair of its own (a browser's) hands the caller's
// over in SKYHOL_PEER, "ADDRESS PORT"; it is believed only on such a line,
// never where the connection itself can tell.
#pragma once

#include <string>

namespace sky::front_door {

inline constexpr char peerVariable[] = "SKYHOL_PEER";

// "ADDRESS port PORT", or empty when who called cannot be known.
// `handedOver` is SKYHOL_PEER's value, or null when it is unset.
std::string callerAddress(int fd, const char* handedOver);

// As the system log's lines name him: "from ADDRESS port PORT".
std::string fromWhere(const std::string& address);

}  // namespace sky::front_door
