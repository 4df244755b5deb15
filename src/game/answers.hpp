// The journey's reads: one key, a minute to press it, compared upper-cased.
#pragma once

#include "session/session_state.hpp"
#include "terminal/input.hpp"

namespace sky {
struct Session;
}

namespace sky::game {

// Reads one key with the given prompt and gives it upper-cased.
Text answerTo(Session& s, terminal::Prompt prompt);

// The questions that carry their own prompt text read with an empty one.
Text plainAnswer(Session& s);

}  // namespace sky::game
