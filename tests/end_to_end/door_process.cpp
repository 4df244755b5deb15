#include "end_to_end/door_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace sky::testing {

namespace {
using Clock = std::chrono::steady_clock;
}

DoorProcess::DoorProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        // No controlling terminal: like a door started by a BBS for a caller.
        ::setsid();
        if (::chdir(directory.c_str()) == 0) {
            ::execv(program.c_str(), argv.data());
        }
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toDoor_ = in[1];
    fromDoor_ = out[0];
    ::signal(SIGPIPE, SIG_IGN);
}

DoorProcess::~DoorProcess() {
    if (toDoor_ >= 0) {
        ::close(toDoor_);
    }
    if (fromDoor_ >= 0) {
        ::close(fromDoor_);
    }
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool DoorProcess::readSome(int timeoutMs) {
    pollfd fd{fromDoor_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) {
        return true;  // nothing yet
    }
    char buffer[4096];
    const ssize_t n = ::read(fromDoor_, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool DoorProcess::waitFor(const std::string& text, std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    while (output_.find(text) == std::string::npos) {
        if (Clock::now() >= until || !readSome(100)) {
            return output_.find(text) != std::string::npos;
        }
    }
    return true;
}

void DoorProcess::type(const std::string& keys) {
    if (::write(toDoor_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("the door stopped reading");
    }
}

void DoorProcess::hangUp() {
    ::close(toDoor_);
    toDoor_ = -1;
}

void DoorProcess::signal(int number) {
    ::kill(pid_, number);
}

int DoorProcess::wait(std::chrono::seconds patience) {
    const auto until = Clock::now() + patience;
    while (Clock::now() < until) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            while (readSome(0)) {
                if (output_.empty()) {
                    break;
                }
                pollfd fd{fromDoor_, POLLIN, 0};
                if (::poll(&fd, 1, 0) <= 0) {
                    break;
                }
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        readSome(50);
    }
    return -1;
}

}  // namespace sky::testing
