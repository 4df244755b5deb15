// The stats screen, where the sysop checks the visit's totals and may raise
// them all, and the messenger mail that follows it.
#pragma once

#include <cstdint>

namespace sky {
struct Session;
}

namespace sky::players {

enum class StatsMode : std::uint8_t { MailOnly = 1, StatsScreen = 2 };

// The stats screen first when asked for; the mail in either mode.
void statsAndMessenger(Session& s, StatsMode mode);

}  // namespace sky::players
