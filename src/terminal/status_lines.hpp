// The two status lines at the foot of the node's local screen, in black on
// white: the line, the title and the minutes left; the caller, the node and
// the sysop's keys.
#pragma once

#include <string_view>

namespace sky::terminal {

struct Terminal;

// Where the status lines sit on the 80 x 25 local screen, and the text
// window above them: rows 2 to 23 after a full drawing, rows 1 to 23 after
// the minutes figure was refreshed.
inline constexpr int lineRow = 24;  // baud, port, title and minutes left
inline constexpr int userRow = 25;  // caller, node and the sysop's keys
inline constexpr int minutesColumn = 73;
inline constexpr int windowTop = 2;
inline constexpr int windowBottom = 23;

// Clears the text window, draws the two status rows and leaves rows 2 to 23
// as the text window. Local screen only.
void drawStatusLines(Terminal& t);

// Writes a new minutes figure into the status line in place, keeping the
// cursor where it was.
void refreshMinutesFigure(Terminal& t, std::string_view figure);

}  // namespace sky::terminal
