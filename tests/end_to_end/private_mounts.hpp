// Private mounts for a test: a mount namespace of its own, inside a user
// namespace of its own unless it runs as root, so that what it mounts only it
// and its children see. A chroot, a container without CAP_SYS_ADMIN or a
// kernel that forbids unprivileged user namespaces refuses them; a test that
// needs them then skips and says why, and fails only under CI.
#pragma once

#include <chrono>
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

// A shell script for `sh -c` inside the private mounts: $0 mount, $1 what
// is to stand at /dev/ttyS0 (nothing when empty), $2 the socket the system
// log is to reach, $3 a scratch directory, then the command to run. /dev is
// the namespace's own, so the port and /dev/log are the test's alone and
// nothing is made in the machine's /dev.
extern const char* const ownDevScript;

// The words that run `command` so, through unshare, sh and mount found on
// the machine; empty when one of those is missing.
std::vector<std::string> withOwnDev(const std::string& logSocket, const std::string& scratch,
                                    const std::vector<std::string>& command, const std::string& device = "");

// A datagram socket where syslog(3) writes: the lines the programs told.
class SystemLogSocket {
public:
    explicit SystemLogSocket(const std::string& path);
    ~SystemLogSocket();
    SystemLogSocket(const SystemLogSocket&) = delete;
    SystemLogSocket& operator=(const SystemLogSocket&) = delete;
    bool bound() const { return bound_; }
    // Everything that came in since the last look, one line a datagram,
    // kept with what came before.
    const std::string& received();
    // Reads until `text` came after what earlier waits found, for at most
    // `patience`.
    bool waitFor(const std::string& text, std::chrono::seconds patience = std::chrono::seconds(20));

private:
    int fd_;
    bool bound_ = false;
    std::string lines_;
    std::size_t seen_ = 0;
};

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
