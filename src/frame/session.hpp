// A running visit: the session state record together with the devices it
// talks through, the caller's line, the local screen model and the little
// bookkeeping the event handling needs. Every operation of the door takes it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "base/endings.hpp"
#include "frame/session_state.hpp"
#include "releases/release.hpp"
#include "terminal/devices.hpp"
#include "terminal/screen.hpp"
#include "terminal/serial_kit.hpp"

namespace sky {

struct Devices {
    terminal::LineOpener& lines;
    terminal::ConsoleDevice& console;
    terminal::Clock& clock;
    terminal::Random& random;
};

struct Session : SessionState {
    Session(const releases::Release& profile, Devices devices) : release(profile), dev(devices) {}

    const releases::Release& release;
    Devices dev;
    terminal::SerialKit kit;
    terminal::Screen screen;

    Ending ending = Ending::None;
    bool sysopKeysArmed = false;
    bool inSysopKey = false;
    // Bytes typed on the local keyboard that no input has taken yet.
    std::deque<std::uint8_t> localKeys;
    // Every key pressed locally, function keys included; ends waits early.
    std::uint64_t localKeyPresses = 0;
    // The day the visit started on, so clock values run on past midnight.
    std::optional<std::int64_t> firstDay;
};

}  // namespace sky
