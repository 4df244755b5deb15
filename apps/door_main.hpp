// The whole of each release program: the signal handlers, the Linux node,
// the door's generator, and one run of the door in the chosen release.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "frame/door.hpp"
#include "platform/command_line.hpp"
#include "platform/linux_node.hpp"
#include "platform/program_information.hpp"
#include "platform/shutdown_signals.hpp"
#include "releases/release.hpp"
#include "terminal/random.hpp"

namespace sky {

inline int doorMain(const Release& release, int argc, char** argv) {
    // Before anything else, and never undone: a BBS that ends the node at any
    // moment still gets status 0.
    platform::installSignalHandlers();
    // Answered before the node exists, so that asking touches nothing.
    if (const auto answer = platform::programInformation(release.identity, argc, argv)) {
        const bool written = std::fwrite(answer->data(), 1, answer->size(), stdout) == answer->size();
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }
    const platform::DoorCommandLine command =
        platform::doorCommandLine(argc, argv, std::getenv("SKYHOL_CHARSET"));
    platform::LinuxNode node(command.tail, release.identity.programName);
    if (command.unknownVariable) {
        node.systemLog().report(terminal::SystemLog::Severity::Warning,
                                platform::unknownCharsetLine(command));
    }
    terminal::SeededRandom random;
    return frame::runDoor(release, command.tail,
                          {node.lines(), node.console(), node.clock(), random, node.systemLog()},
                          command.charset);
}

}  // namespace sky
