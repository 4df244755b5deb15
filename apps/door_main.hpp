// The whole of each release program: the Linux node, the door's generator,
// and one run of the door in the chosen release.
#pragma once

#include "frame/door.hpp"
#include "frame/random.hpp"
#include "platform/linux_node.hpp"
#include "releases/release.hpp"

namespace sky {

inline int doorMain(const releases::Release& release, int argc, char** argv) {
    platform::LinuxNode node;
    frame::SeededRandom random;
    return frame::runDoor(release, platform::LinuxNode::commandTail(argc, argv),
                          {node.lines(), node.console(), node.clock(), random});
}

}  // namespace sky
