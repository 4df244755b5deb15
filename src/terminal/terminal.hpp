// The terminal of one visit: the devices it talks through, the caller's
// line, the local screen model, the answer typed last, the clock and its
// limits, the sysop's keys and the facts the status lines show. Every
// terminal operation takes it; the visit's session is built on it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "base/endings.hpp"
#include "base/texts.hpp"
#include "terminal/devices.hpp"
#include "terminal/line_charset.hpp"
#include "terminal/screen.hpp"
#include "terminal/serial_kit.hpp"

namespace sky::terminal {

struct InputRules;

struct Terminal {
    Terminal(const InputRules& rules, Devices devices) : inputRules(rules), dev(devices) {}

    // How this release reads keys.
    const InputRules& inputRules;
    Devices dev;
    SerialKit kit;
    Screen screen;

    // Identity, as the banner and the status lines show it.
    Text programTitle;
    Text programVersion;
    Text buildDate;

    // Who is on which line, as the status lines show it.
    std::int16_t nodeNumber = 0;
    Text callerName;
    Text portBaudText;
    std::int16_t comPort = 0;
    Text timeLeftText;
    // What the sysop asked the caller's line to carry; a RIP caller's stays
    // CP437.
    LineCharset lineCharset = LineCharset::Cp437;

    // Time, in clock seconds.
    std::int32_t sessionEnd = 0;
    std::int32_t idleDeadline = 0;
    std::int32_t lastWarnedMinutes = 0;
    // The day the visit started on, so clock values run on past midnight.
    std::optional<std::int64_t> firstDay;

    // Control texts.
    Text formFeed;
    Text bell;

    // The answer of the last input.
    Text inputText;

    Ending ending = Ending::None;
    bool sysopKeysArmed = false;
    bool inSysopKey = false;
    // Bytes typed on the local keyboard that no input has taken yet.
    std::deque<std::uint8_t> localKeys;
    // Every key pressed locally, function keys included; ends waits early.
    std::uint64_t localKeyPresses = 0;
};

}  // namespace sky::terminal
