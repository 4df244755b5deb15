#include "front_door/door_child.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace sky::front_door {

namespace {

bool runnable(const std::string& path) {
    struct stat seen {};
    return ::stat(path.c_str(), &seen) == 0 && S_ISREG(seen.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string currentDirectory() {
    std::array<char, 4096> path{};
    return ::getcwd(path.data(), path.size()) == nullptr ? std::string() : std::string(path.data()) + "/";
}

void toNull(int fd) {
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
    }
}

}  // namespace

std::string ownDirectory() {
    std::array<char, 4096> path{};
    const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (size <= 0) {
        return {};
    }
    const std::string program(path.data(), static_cast<std::size_t>(size));
    return program.substr(0, program.rfind('/') + 1);
}

std::string findDoor(const std::string& door) {
    if (door.empty()) {
        return {};
    }
    std::string path;
    if (door.find('/') != std::string::npos) {
        path = door.front() == '/' ? door : currentDirectory() + door;
    } else if (const std::string beside = ownDirectory(); !beside.empty() && runnable(beside + door)) {
        path = beside + door;
    } else {
        const char* variable = std::getenv("PATH");
        std::string_view dirs = variable == nullptr ? "/usr/local/bin:/usr/bin:/bin" : variable;
        for (std::size_t colon = 0; path.empty(); dirs.remove_prefix(colon + 1)) {
            colon = std::min(dirs.find(':'), dirs.size());
            std::string here(dirs.substr(0, colon));
            here = here.empty() ? currentDirectory() : here.append("/");
            here += door;
            if (runnable(here)) {
                path = here.front() == '/' ? here : currentDirectory() + here;
            }
            if (colon == dirs.size()) {
                break;
            }
        }
    }
    return runnable(path) ? path : std::string();
}

int runDoor(const std::string& program, const std::vector<std::string>& arguments, StopSignals& signals) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t door = ::fork();
    if (door < 0) {
        return 127;
    }
    if (door == 0) {
        signals.restoreInChild();
        ::setsid();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The caller sees the line close when the door ends, not this.
    toNull(0);
    toNull(1);
    for (;;) {
        const int signal = signals.wait(-1);
        if (signal == SIGCHLD || signal == 0) {
            int status = 0;
            const pid_t ended = ::waitpid(door, &status, WNOHANG);
            if (ended == door) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (ended < 0) {
                return 127;
            }
        } else {
            // The board stopping the node stops the door, which ends the
            // visit as a hang-up would; the files go once it has ended.
            ::kill(door, signal);
        }
    }
}

}  // namespace sky::front_door
