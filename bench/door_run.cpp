#include "door_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <stdexcept>

namespace sky::bench {

std::int64_t nowNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

namespace {

std::vector<char*> pointers(std::vector<std::string>& words) {
    std::vector<char*> list;
    for (std::string& word : words) {
        list.push_back(word.data());
    }
    list.push_back(nullptr);
    return list;
}

}  // namespace

DoorRun::DoorRun(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& directory, const RunAs& how) {
    std::string slavePath;
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (how.pseudoTerminal) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128] = {};
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        ::ioctl(master, TIOCSWINSZ, &size);
        slavePath = name;
        fd_ = master;
        toDoor_ = master;
    } else if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe");
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointers(words);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        environment.emplace_back(*e);
    }
    environment.insert(environment.end(), how.environment.begin(), how.environment.end());
    std::vector<char*> envp = pointers(environment);
    ::signal(SIGPIPE, SIG_IGN);
    startedAt_ = nowNanos();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();
        if (how.pseudoTerminal) {
            const int slave = ::open(slavePath.c_str(), O_RDWR);
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
        } else {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(out[1], 2);
        }
        if (::chdir(directory.c_str()) == 0) {
            ::execve(program.c_str(), argv.data(), envp.data());
        }
        ::_exit(127);
    }
    if (!how.pseudoTerminal) {
        ::close(in[0]);
        ::close(out[1]);
        toDoor_ = in[1];
        fd_ = out[0];
    }
}

DoorRun::~DoorRun() {
    if (toDoor_ >= 0 && toDoor_ != fd_) {
        ::close(toDoor_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool DoorRun::readSome(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        return true;
    }
    char buffer[65536];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool DoorRun::waitFor(const std::string& text, std::chrono::seconds patience) {
    const std::int64_t until = nowNanos() + std::chrono::nanoseconds(patience).count();
    for (;;) {
        const std::size_t at = output_.find(text, mark_);
        if (at != std::string::npos) {
            mark_ = at + text.size();
            return true;
        }
        if (nowNanos() >= until || !readSome(50)) {
            return false;
        }
    }
}

std::int64_t DoorRun::firstByte(std::chrono::seconds patience) {
    const std::int64_t until = nowNanos() + std::chrono::nanoseconds(patience).count();
    while (output_.size() <= mark_) {
        if (nowNanos() >= until || !readSome(50)) {
            return -1;
        }
    }
    return nowNanos();
}

void DoorRun::type(const std::string& keys) {
    mark_ = output_.size();
    if (::write(toDoor_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
        throw std::runtime_error("the door stopped reading");
    }
}

int DoorRun::wait(std::chrono::seconds patience) {
    const std::int64_t until = nowNanos() + std::chrono::nanoseconds(patience).count();
    while (nowNanos() < until) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            while (readSome(0) && output_.size() != 0) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 0) <= 0) {
                    break;
                }
            }
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        readSome(20);
    }
    return -1;
}

}  // namespace sky::bench
