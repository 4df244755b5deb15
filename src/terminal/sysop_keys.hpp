// The sysop's function keys: F1 gives the caller five more minutes, F2 takes
// five away, F10 sends him back to the host at once.
#pragma once

namespace sky::terminal {

struct Terminal;

void onTimeUpKey(Terminal& t);
void onTimeDownKey(Terminal& t);
[[noreturn]] void onReturnKey(Terminal& t);

}  // namespace sky::terminal
