// The sysop's colour-code screen: each backtick code shown in its own colour.
#pragma once

namespace sky {
struct Session;
}

namespace sky::game {

void showColourCodes(Session& s);

}  // namespace sky::game
