// A /dev of a test's own in private mounts, where the system log is a socket
// of the test's and COM1 what the test puts there.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace sky::testing {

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

}  // namespace sky::testing
