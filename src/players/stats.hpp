// The stats screen, where the sysop checks the visit's totals and may raise
// them all, and the messenger mail that follows it.
#pragma once

#include <cstdint>

namespace sky {
struct Session;
}

namespace sky::players {

inline constexpr std::int16_t mailOnly = 1;
inline constexpr std::int16_t statsScreen = 2;

// Mode 2 shows the stats screen first; any mode then writes the mail.
void statsAndMessenger(Session& s, std::int16_t mode);

}  // namespace sky::players
