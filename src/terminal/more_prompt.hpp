// The MORE prompt that holds a screen file until the caller goes on.
#pragma once

namespace sky::terminal {

struct Terminal;

// Any key goes on where ENTER ends an input; elsewhere only ENTER does.
void morePrompt(Terminal& t);

}  // namespace sky::terminal
