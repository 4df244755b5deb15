// SKYHOL.DEF read into the visit at start-up, with what the sysop's screen
// shows of it; its lines are door_files/set_up_file.hpp's.
#pragma once

namespace sky {
struct Session;
}

namespace sky::frame {

// Always returns; a missing file leaves every setting empty.
void readConfiguration(Session& s);

}  // namespace sky::frame
