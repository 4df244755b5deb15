// The two status lines at the foot of the node's local screen, in black on
// white: the line, the title and the minutes left; the caller, the node and
// the sysop's keys.
#pragma once

namespace sky {
struct Session;
}

namespace sky::terminal {

// Clears the text window, draws rows 24 and 25 and leaves rows 2 to 23 as
// the text window. Local screen only.
void drawStatusLines(Session& s);

}  // namespace sky::terminal
