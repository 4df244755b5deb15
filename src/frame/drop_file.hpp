// INFO.<node>, the host's fourteen-line drop file: read once at start-up and
// written back by the orderly exit, which returns the caller to the host.
#pragma once

#include "session/session_state.hpp"

namespace sky {
struct Session;
}

namespace sky::frame {

Text dropFileName(const Session& s);

// Does not return (error trap) when the file is missing or short.
void readDropFile(Session& s);

// The orderly exit: drop file written back, farewell, records and logs.
void returnToHost(Session& s);

}  // namespace sky::frame
