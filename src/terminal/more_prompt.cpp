/*
 * Shows MORE on row 22 and waits for a single key or for ENTER, as t.inputRules decides.
 */
#include "terminal/more_prompt.hpp"

#include <array>

#include "terminal/colour_output.hpp"
#include "terminal/input.hpp"
#include "terminal/terminal.hpp"

namespace sky::terminal {

void morePrompt(Terminal& t) {
    const InputRules& rules = t.inputRules;
    // Not cleared in the other mode, where awaitEnterKey counts a carriage return left from the
    // last answer.
    if (rules.enterEndsInput) {
        t.inputText.clear();
    }
    printColour(t, {.text = "", .colour = 14, .row = 22, .column = 1});
    static constexpr std::array more{piece("<", 2), piece(" MORE ", 15), piece(">", 2)};
    printTexts(t, more);
    if (!rules.enterEndsInput) {
        awaitEnterKey(t, rules.moreIdleMinutes);
        return;
    }
    // Any key goes on, ENTER included.
    readInput(t, {.maxKeys = 1, .idleMinutes = rules.moreIdleMinutes, .colour = 15});
    closeAnswer(t);
}

}  // namespace sky::terminal
