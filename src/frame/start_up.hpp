// The door's start-up, in its fixed order: banner, node number,
// configuration, drop file, the sysop keys and the time limit, the caller's
// line, the entry log and the opening screen.
#pragma once

#include <string_view>

namespace sky {
struct Session;
}

namespace sky::frame {

// What the releases do differently while starting.
struct StartUpForm {
    // The interrupt line is chosen from the COM port and the board; without
    // it every port keeps its usual line (irq 0).
    bool irqSelection = true;
};

inline constexpr StartUpForm startUpForm{.irqSelection = true};

// `commandTail` is the command line after the program name.
void startUp(Session& s, std::string_view commandTail);

}  // namespace sky::frame
