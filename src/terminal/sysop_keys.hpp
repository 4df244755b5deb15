// The sysop's function keys: F1 gives the caller five more minutes, F2 takes
// five away, F10 sends him back to the host at once.
#pragma once

namespace sky {
struct Session;
}

namespace sky::terminal {

void onTimeUpKey(Session& s);
void onTimeDownKey(Session& s);
[[noreturn]] void onReturnKey(Session& s);

}  // namespace sky::terminal
