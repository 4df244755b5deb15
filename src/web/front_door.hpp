// The front door started for one caller: one end of a socket pair as its
// standard input and output (its line), standard error on /dev/null, and
// the caller's address in SKYHOL_PEER ("ADDRESS PORT").
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sky::web {

struct FrontDoorRun {
    pid_t pid = -1;
    int line = -1;  // the gateway's end, non-blocking; -1 when it did not start
    int error = 0;  // errno when it did not
};

FrontDoorRun startFrontDoor(const std::string& program, const std::vector<std::string>& options,
                            const std::string& peerAddress, int peerPort);

}  // namespace sky::web
