// The door's one input routine with its inactivity limit, the caller's time
// limit with its warnings, and the Press-ENTER pause.
#pragma once

#include <cstdint>
#include <string_view>

namespace sky::terminal {

struct Terminal;

// What the releases do differently when reading keys.
struct InputRules {
    // ENTER ends an input. Otherwise it is a key like any other: collected,
    // echoed and counted, and waiting for ENTER means reading single keys.
    bool enterEndsInput = true;
    std::int16_t pauseIdleMinutes = 2;
    std::int16_t moreIdleMinutes = 2;
};

inline constexpr InputRules inputRules{.enterEndsInput = true, .pauseIdleMinutes = 2, .moreIdleMinutes = 2};

// readInput's arguments by name. The prompt is shown by printColour.
struct Prompt {
    std::int16_t maxKeys = 1;  // 0: no limit, only ENTER ends the input
    std::int16_t idleMinutes = 1;
    bool lineEnd = false;
    std::string_view text;
    std::int16_t colour = 15;
    std::int16_t row = 0;
    std::int16_t column = 0;
    bool echo = false;
    // Another read for the same answer (a pause waiting for its ENTER): what
    // the caller sent while the door waited for it is kept, not dropped as
    // typed ahead.
    bool sameAnswer = false;
};

// Shows the prompt, drops what the caller sent before it, then takes keys
// from the local keyboard and the line until maxKeys keys or ENTER. The
// answer is left in inputText. Does not return when the idle or time limit
// runs out.
void readInput(Terminal& t, const Prompt& prompt);

// Refreshes the minutes figure, warns in the last three minutes and ends the
// visit when the time is used up.
void checkTimeLeft(Terminal& t);

void pauseForEnter(Terminal& t);

// Where ENTER is a key like any other: reads single keys until one is ENTER.
// A carriage return still in inputText from the last answer counts at once.
void awaitEnterKey(Terminal& t, std::int16_t idleMinutes);

// Ends the line of a pause or a MORE prompt and empties inputText.
void closeAnswer(Terminal& t);

}  // namespace sky::terminal
