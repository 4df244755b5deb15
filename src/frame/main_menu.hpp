// The main loop: status lines, the menu of SKY HOLLOW, the caller's choice;
// and the sysop's own menu behind it.
#pragma once

namespace sky {
struct Session;
}

namespace sky::frame {

// The sysop is the caller whose name is the configured sysop's, to the byte.
bool callerIsSysop(const Session& s);

// Runs until an ending is thrown.
[[noreturn]] void mainLoop(Session& s);

}  // namespace sky::frame
