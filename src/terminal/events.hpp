// What runs between any two steps of the door: the sysop's function keys,
// the node shutting down and the caller's carrier. Also the waits of whole
// seconds, which end early on a local key and block instead of spinning.
#pragma once

#include <cstdint>
#include <optional>

namespace sky::terminal {

struct Terminal;

// Services the local keyboard and the carrier. May run a sysop key's
// handler, or throw the ending it calls for.
void service(Terminal& t);

// The next byte typed on the local keyboard, if any.
std::optional<std::uint8_t> takeLocalKey(Terminal& t);

// Waits whole seconds; a key pressed on the local keyboard ends it early.
void waitSeconds(Terminal& t, int seconds);

// Blocks until the clock reaches `second` (a clockSeconds value), or earlier
// on input.
void sleepUntil(Terminal& t, double second);

// The node's speaker.
void localBell(Terminal& t, int times = 1);

// Sends what is buffered and brings the sysop's view up to date.
void settle(Terminal& t);

// The local view may be redrawn now if the device wants to.
void showLocal(Terminal& t);

}  // namespace sky::terminal
