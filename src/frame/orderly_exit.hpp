// The orderly exit, the one way a caller normally leaves: the drop file
// written back, the farewell, the player record saved, the messenger mail
// and the node log's exit block.
#pragma once

namespace sky {
struct Session;
}

namespace sky::frame {

void returnToHost(Session& s);

}  // namespace sky::frame
