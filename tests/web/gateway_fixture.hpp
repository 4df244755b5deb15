// skyhol-web as built, started by a test on a free loopback port with the
// web directory as built, and a front door of the test's choosing: the real
// skyhol-node in a copy of the demo node, or a stand-in script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doubles/visit.hpp"
#include "end_to_end/front_end.hpp"

namespace sky::testing {

class Gateway {
public:
    // `options` go before "--", `frontDoorOptions` after it.
    Gateway(const std::string& frontDoor, const std::vector<std::string>& options,
            const std::vector<std::string>& frontDoorOptions);
    bool started() const { return process_.has_value(); }
    const std::string& port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + port_ + "/"; }
    pid_t pid() const { return process_->pid(); }
    // What the gateway wrote to standard output and error: nothing, ever.
    const std::string& output() const { return process_->stream.output(); }
    // Ends it by SIGTERM (its front doors are hung up) and says whether it
    // ended within the wait.
    bool stop();

private:
    std::string port_;
    std::optional<Child> process_;
};

// A stand-in front door: a shell script `body` in `dir`, its path.
std::string standInDoor(const NodeDirectory& dir, const std::string& body);

// A process's resident memory in kB (VmRSS), or -1.
long residentKb(pid_t pid);

}  // namespace sky::testing
