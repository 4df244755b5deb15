// The whole of each release program: the Linux node, the door's generator,
// and one run of the door in the chosen release.
#pragma once

#include <cstdio>

#include "frame/door.hpp"
#include "frame/random.hpp"
#include "platform/linux_node.hpp"
#include "platform/program_information.hpp"
#include "releases/release.hpp"

namespace sky {

inline int doorMain(const releases::Release& release, int argc, char** argv) {
    // Answered before the node exists, so that asking touches nothing.
    if (const auto answer = platform::programInformation(release.identity, argc, argv)) {
        const bool written = std::fwrite(answer->data(), 1, answer->size(), stdout) == answer->size();
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }

    platform::LinuxNode node;
    frame::SeededRandom random;
    return frame::runDoor(release, platform::LinuxNode::commandTail(argc, argv),
                          {node.lines(), node.console(), node.clock(), random});
}

}  // namespace sky
