/*
 * Both reads go through answerTo, which replaces the prompt's own key and idle limits and returns
 * s.inputText upper-cased.
 */
#include "game/answers.hpp"

#include "base/texts.hpp"
#include "session/session.hpp"

namespace sky::game {

Text answerTo(Session& s, terminal::Prompt prompt) {
    prompt.maxKeys = 1;
    prompt.idleMinutes = 1;
    terminal::readInput(s, prompt);
    return upperCase(s.inputText);
}

Text plainAnswer(Session& s) {
    return answerTo(s, {.lineEnd = true, .text = "", .colour = 2});
}

}  // namespace sky::game
