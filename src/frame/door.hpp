// One run of the door, from the command line to the exit status: start-up
// and the main loop, then whichever single ending they called for.
#pragma once

#include <string_view>

#include "session/session.hpp"

namespace sky::frame {

// Always 0, whatever happened: the host takes over from here. `charset` is
// what the caller's line carries, as the sysop set it.
int runDoor(const Release& release, std::string_view commandTail, terminal::Devices devices,
            terminal::LineCharset charset = terminal::LineCharset::Cp437);

}  // namespace sky::frame
