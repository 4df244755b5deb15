// SKYHOL.LCK, which tells the sysop's tool which nodes are playing: a node
// holds a shared lock on the byte at its node number's offset for the whole
// visit, and the tool, before it moves records of the player file, locks
// every byte exclusively, which only succeeds while no node plays. The
// front door, skyhol-node, claims a node before its door starts with an
// exclusive lock on a byte of its own past the nodes' (so that no other
// front door takes that node, and neither the tool nor the door meets it)
// and holds the node's byte shared like a playing node. The file itself
// stays empty; only its locks count.
//
// They are open-file-description locks: closing another descriptor of the
// file in the same process does not drop them, as it would drop classic
// fcntl locks, and two descriptors in one process conflict like two nodes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sky {

class VisitLockFile {
public:
    // Opened for reading, which a node's shared lock needs, or for reading
    // and writing, which the exclusive ones of the tool and the front door
    // do; created when absent.
    enum class Use : std::uint8_t { Node, Tool, FrontDoor };
    VisitLockFile(std::string_view path, Use use);
    ~VisitLockFile();
    VisitLockFile(const VisitLockFile&) = delete;
    VisitLockFile& operator=(const VisitLockFile&) = delete;

    // Without waiting: false while the tool holds every byte.
    bool tryHoldNode(std::int16_t node);
    // Without waiting: false while any node holds its byte.
    bool tryHoldAll();
    // Without waiting: false while another front door has claimed the node.
    bool tryClaimNode(std::int16_t node);
    // Whether another descriptor holds the node's byte alone: a door plays
    // there.
    bool nodeHeld(std::int16_t node) const;
    // Who holds locks on the file, other than this descriptor: the nodes
    // in order, and whether the tool (or another one) is at work.
    struct Holders {
        std::vector<std::int16_t> nodes;
        bool tool = false;
    };
    Holders holders() const;

private:
    int fd_;
};

}  // namespace sky
