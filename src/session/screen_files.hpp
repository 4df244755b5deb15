// Screens drawn by the sysop (INTRO1, CHANCE, SCREEN1, SCREEN2): sent byte
// for byte to the caller and rendered on the local console, then held with
// the MORE prompt. A missing one is logged and skipped.
#pragma once

#include <string_view>

#include "base/texts.hpp"

namespace sky {
struct Session;
}

namespace sky::session {

// The screen directory, the name and ".RIP" for RIP callers, else ".ANS".
Text screenPath(const Session& s, std::string_view name);

void sendScreen(Session& s, std::string_view name);

}  // namespace sky::session
