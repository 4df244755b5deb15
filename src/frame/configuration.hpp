// SKYHOL.DEF, the sysop's ten-line set-up of the door: directories, board,
// sysop, log and debug switches, screen directory and encounter limit.
#pragma once

namespace sky {
struct Session;
}

namespace sky::frame {

// Always returns; a missing file leaves every setting empty.
void readConfiguration(Session& s);

}  // namespace sky::frame
