// Pipes and pseudo-terminals for the platform tests, closed when they go, and
// reads that give up after a while instead of hanging a broken test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace sky::platform::testing {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};

struct Pipe {
    Pipe() {
        int fds[2] = {-1, -1};
        if (pipe2(fds, O_CLOEXEC) == 0) {
            readEnd = Fd(fds[0]);
            writeEnd = Fd(fds[1]);
        }
    }
    Fd readEnd;
    Fd writeEnd;
};

// A pseudo-terminal: the master plays the far end, the slave is the device
// under test (also reachable by its path).
struct Pty {
    Pty() {
        master = Fd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        std::array<char, 128> name{};
        if (master.get() >= 0 && grantpt(master.get()) == 0 && unlockpt(master.get()) == 0 &&
            ptsname_r(master.get(), name.data(), name.size()) == 0) {
            path = name.data();
            slave = Fd(::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        }
    }
    termios slaveSettings() const {
        termios t{};
        tcgetattr(slave.get(), &t);
        return t;
    }
    Fd master;
    Fd slave;
    std::string path;
};

inline void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Reads until `size` bytes came, or nothing came for a few seconds.
inline std::string readBytes(int fd, std::size_t size) {
    std::string got;
    std::array<char, 4096> buffer{};
    while (got.size() < size) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) {
            break;
        }
        const ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), size - got.size()));
        if (n <= 0) {
            break;
        }
        got.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return got;
}

// Everything readable without waiting.
inline std::string readNow(int fd) {
    std::string got;
    std::array<char, 4096> buffer{};
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) {
            return got;
        }
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n <= 0) {
            return got;
        }
        got.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

}  // namespace sky::platform::testing
