// Private mounts for a test: a mount namespace of its own, inside a user
// namespace of its own unless it runs as root, so that what it mounts only it
// and its children see. A chroot, a container without CAP_SYS_ADMIN or a
// kernel that forbids unprivileged user namespaces refuses them; a test that
// needs them then skips and says why, and fails only under CI.
#pragma once

#include <string>
#include <vector>

#include "doubles/child_process.hpp"

namespace sky::testing {

// Moves this process into private mounts: empty when done, else what was
// tried and what failed. Only for a process of one thread (a child), as a
// user namespace demands.
std::string enterPrivateMounts();

// The same private mounts as unshare(1) makes them for the program it runs.
std::vector<std::string> unshareOptions();

// Empty when this machine gives a test private mounts with a small tmpfs in
// them, else what was tried and what failed. Tried for real in a child, once
// a process.
const std::string& privateMountsRefused();

}  // namespace sky::testing

#define SKY_NEEDS_PRIVATE_MOUNTS()                                                             \
    do {                                                                                       \
        if (const std::string& why_ = ::sky::testing::privateMountsRefused(); !why_.empty()) { \
            if (::sky::testing::inContinuousIntegration()) {                                   \
                FAIL() << why_;                                                                \
            }                                                                                  \
            GTEST_SKIP() << why_;                                                              \
        }                                                                                      \
    } while (false)
