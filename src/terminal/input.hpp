// The door's one input routine with its inactivity limit, the caller's time
// limit with its warnings, and the Press-ENTER pause.
#pragma once

#include <cstdint>
#include <string_view>

namespace sky {
struct Session;
}

namespace sky::terminal {

// Shows the prompt, then takes keys from the local keyboard and the line
// until maxKeys keys (0: no limit) or ENTER. The answer is left in inputText.
// Does not return when the idle or time limit runs out.
void readInput(Session& s, std::int16_t maxKeys, std::int16_t idleMinutes, std::int16_t promptLineEnd,
               std::string_view prompt, std::int16_t promptColour, std::int16_t row, std::int16_t column,
               std::int16_t echo);

// Refreshes the minutes figure, warns in the last three minutes and ends the
// visit when the time is used up.
void checkTimeLeft(Session& s);

void pauseForEnter(Session& s);

}  // namespace sky::terminal
