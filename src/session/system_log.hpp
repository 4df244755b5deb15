// What the door tells the system log: a log it cannot append to, a file it
// cannot even open to check, an error the node log could not take, the
// caller's port that stayed shut. Each line names the node, the file or
// device and the reason, and is told once a visit.
#pragma once

#include <string_view>

#include "base/endings.hpp"
#include "base/texts.hpp"
#include "terminal/devices.hpp"

namespace sky {
struct Session;
}

namespace sky::session {

using Severity = terminal::SystemLog::Severity;

// Why a failure happened, as the system log words it: the system's text
// for its errno, or what the error code says when there is none.
Text failureReason(const ProgramError& error);

// "node 3: " and the line, unless this visit told it already.
void tellSystemLog(Session& s, Severity severity, std::string_view line);

// "node 3: cannot append to /srv/bbs/skyhol/NODE3.LOG: No space left on
// device", `doing` being "cannot append to".
void reportFileFailure(Session& s, std::string_view doing, std::string_view path, const ProgramError& error);

void reportLineFailure(Session& s, const terminal::LineFailure& failure);

}  // namespace sky::session
