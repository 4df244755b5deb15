// The last resort: a failure nothing else handled is shown, logged in the
// node log, and the caller is sent back to the host without saving anything.
#pragma once

#include <string_view>

namespace sky {
struct Session;
}

namespace sky::frame {

// The description the trap shows for an error code (empty for most).
std::string_view errorDescription(int code);

// `cause` is the errno behind the failure, 0 for none: the system log tells
// it when the node log cannot take the error block.
void onProgramError(Session& s, int code, int cause = 0);

}  // namespace sky::frame
