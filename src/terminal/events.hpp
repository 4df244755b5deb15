// What runs between any two steps of the door: the sysop's function keys,
// the node shutting down and the caller's carrier. Also the waits of whole
// seconds, which end early on a local key and block instead of spinning.
#pragma once

#include <cstdint>
#include <optional>

namespace sky {
struct Session;
}

namespace sky::terminal {

// Services the local keyboard and the carrier. May run a sysop key's
// handler, or throw the ending it calls for.
void service(Session& s);

// The next byte typed on the local keyboard, if any.
std::optional<std::uint8_t> takeLocalKey(Session& s);

// Waits whole seconds; a key pressed on the local keyboard ends it early.
void waitSeconds(Session& s, int seconds);

// Blocks until the clock reaches `second` (a clockSeconds value), or earlier
// on input.
void sleepUntil(Session& s, double second);

// The node's speaker.
void localBell(Session& s, int times = 1);

// Sends what is buffered and brings the sysop's view up to date.
void settle(Session& s);

// The local view may be redrawn now if the device wants to.
void showLocal(Session& s);

}  // namespace sky::terminal
