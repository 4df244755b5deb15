#include "front_door/node_claim.hpp"

#include <sys/stat.h>

#include "base/files.hpp"
#include "door_files/drop_file_lines.hpp"

namespace sky::front_door {

namespace {

// The tool rewrites the player file in a moment; one stopped midway must
// not keep callers out for long.
constexpr int pausesForTheTool = 50;

bool dropFileThere(const std::string& lordDirectory, std::int16_t node) {
    struct stat seen {};
    return ::lstat(resolveName(lordDirectory + door_files::dropFileName(node)).c_str(), &seen) == 0;
}

enum class Try : std::uint8_t { Taken, Busy, Others };

Try tryNode(VisitLockFile& lock, std::int16_t node, const std::string* lordDirectory, const Pause& pause) {
    if (!lock.tryClaimNode(node)) {
        return Try::Busy;
    }
    // Claimed from here on: the drop file looked at now is nobody's who
    // came after.
    if (lock.nodeHeld(node)) {
        return Try::Busy;
    }
    if (lordDirectory != nullptr && dropFileThere(*lordDirectory, node)) {
        return Try::Others;
    }
    for (int pauses = 0; !lock.tryHoldNode(node); ++pauses) {
        if (pauses == pausesForTheTool || !pause()) {
            return Try::Busy;
        }
    }
    return Try::Taken;
}

std::unique_ptr<VisitLockFile> openLock(const std::string& lockPath) {
    return std::make_unique<VisitLockFile>(lockPath, VisitLockFile::Use::FrontDoor);
}

}  // namespace

NodeSearch claimFreeNode(const std::string& lockPath, const std::string& lordDirectory, std::int16_t first,
                         std::int16_t last, const Pause& pause) {
    NodeSearch search;
    for (int node = first; node <= last && !search.claim; ++node) {
        // A descriptor a node: a claim given up goes with its descriptor.
        auto lock = openLock(lockPath);
        const auto n = static_cast<std::int16_t>(node);
        switch (tryNode(*lock, n, &lordDirectory, pause)) {
            case Try::Taken:
                search.claim.emplace(n, std::move(lock));
                break;
            case Try::Others:
                search.others.push_back(n);
                break;
            case Try::Busy:
                break;
        }
    }
    return search;
}

std::optional<NodeClaim> claimHostNode(const std::string& lockPath, std::int16_t node, const Pause& pause) {
    auto lock = openLock(lockPath);
    if (tryNode(*lock, node, nullptr, pause) != Try::Taken) {
        return std::nullopt;
    }
    return NodeClaim(node, std::move(lock));
}

}  // namespace sky::front_door
