// The door as the front door runs it: found once, by full path, since it
// runs in LORD's directory; started in a session of its own, so that it
// never takes a terminal the front door was started from for the sysop's
// view, with the connection as its line and nothing as standard error; and
// waited for, every stop that comes meanwhile passed on to it.
#pragma once

#include <string>
#include <vector>

#include "front_door/stop_signals.hpp"

namespace sky::front_door {

// `door` with a '/' is a path (from the current directory when relative);
// a bare name is looked for beside the front door's own program, then on
// PATH. Empty when it is no program this user may run.
std::string findDoor(const std::string& door);

// The directory of the front door's own program, with its trailing '/'.
std::string ownDirectory();

// Runs `program` with `arguments` on standard input and output, which are
// the door's alone from then on: the front door keeps nothing of the line.
// Its status: the door's exit status, or 128 and the signal that ended it;
// 127 when it could not be started.
int runDoor(const std::string& program, const std::vector<std::string>& arguments, StopSignals& signals);

}  // namespace sky::front_door
