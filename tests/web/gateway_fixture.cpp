#include "web/gateway_fixture.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace sky::testing {

using namespace std::chrono_literals;

Gateway::Gateway(const std::string& frontDoor, const std::vector<std::string>& options,
                 const std::vector<std::string>& frontDoorOptions) {
    // A port found free may be taken before the gateway binds it.
    for (int attempt = 0; attempt < 5 && !process_; ++attempt) {
        port_ = freePort();
        std::vector<std::string> words = {SKY_WEB_GATEWAY, "--listen=127.0.0.1:" + port_,
                                          "--web-dir=" SKY_WEB_DIR, "--front-door=" + frontDoor};
        words.insert(words.end(), options.begin(), options.end());
        words.emplace_back("--");
        words.insert(words.end(), frontDoorOptions.begin(), frontDoorOptions.end());
        process_.emplace(words, Child::Through::Output);
        bool listening = false;
        for (int wait = 0; wait < 100 && !listening && !process_->ended(0s); ++wait) {
            Stream probe(connectTo(port_));
            listening = probe.fd() >= 0;
            if (!listening) {
                ::usleep(50'000);
            }
        }
        if (!listening) {
            process_.reset();
        }
    }
}

bool Gateway::stop() {
    if (!process_) {
        return true;
    }
    ::kill(process_->pid(), SIGTERM);
    return process_->ended(10s);
}

std::string standInDoor(const NodeDirectory& dir, const std::string& body) {
    const std::string path = dir.path() + "/front-door.sh";
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

}  // namespace sky::testing
