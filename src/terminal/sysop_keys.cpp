/*
 * Sysop keys act on the visit by moving sessionEnd, in clock seconds, then checking the time left
 * at once, or by throwing ReturnRequested.
 */
#include "terminal/sysop_keys.hpp"

#include "base/endings.hpp"
#include "base/numbers.hpp"
#include "terminal/input.hpp"
#include "terminal/terminal.hpp"

namespace sky::terminal {

namespace {
constexpr int fiveMinutes = 300;
}

void onTimeUpKey(Terminal& t) {
    addTo(t.sessionEnd, fiveMinutes);
    checkTimeLeft(t);
}

void onTimeDownKey(Terminal& t) {
    addTo(t.sessionEnd, -fiveMinutes);
    checkTimeLeft(t);
}

void onReturnKey(Terminal& /*t*/) {
    throw ReturnRequested{};
}

}  // namespace sky::terminal
