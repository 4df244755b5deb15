// skyhol-node, the front door: one visit of the door for the connection on
// standard input and output, as inetd or a systemd socket with Accept=yes
// hands it over. It takes a free node of LORD's directory in SKYHOL.LCK,
// writes that node's drop file from a template (or uses the one the host
// wrote), runs the door there and removes what it made. Who called, and
// what went wrong, go to the system log; standard error is never written.
#pragma once

#include <string_view>
#include <vector>

namespace sky::front_door {

// The whole run; its exit status.
int runFrontDoor(const std::vector<std::string_view>& words);

}  // namespace sky::front_door
