// The node a visit of the front door plays on, held in SKYHOL.LCK for as
// long as the visit lasts: claimed against other front doors, and held as a
// playing node, so that skyhol-admin sees it from before the door starts to
// after it ended. A node is free when no front door has claimed it, no door
// plays on it and, unless it is the host's, no drop file is there: one
// without a claim is another's (LORD's, a sysop's local visit), and stays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/node_lock_file.hpp"

namespace sky::front_door {

class NodeClaim {
public:
    NodeClaim(std::int16_t node, std::unique_ptr<VisitLockFile> lock) : node_(node), lock_(std::move(lock)) {}
    std::int16_t node() const { return node_; }

private:
    std::int16_t node_;
    std::unique_ptr<VisitLockFile> lock_;
};

// Sleeps a moment between tries while the tool holds every node; false
// when the wait is to end (the front door was told to stop).
using Pause = std::function<bool()>;

struct NodeSearch {
    std::optional<NodeClaim> claim;
    // The nodes passed over for another's drop file.
    std::vector<std::int16_t> others;
};

// The first free node from `first` to `last`, the lock file at `lockPath`
// and the drop files in `lordDirectory` (with its trailing '/'). Throws the
// lock file's failure as ProgramError.
NodeSearch claimFreeNode(const std::string& lockPath, const std::string& lordDirectory, std::int16_t first,
                         std::int16_t last, const Pause& pause);

// The host's node, whose drop file is the host's: nothing when another
// front door or a door plays there.
std::optional<NodeClaim> claimHostNode(const std::string& lockPath, std::int16_t node, const Pause& pause);

}  // namespace sky::front_door
