#include "platform/node_events.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

namespace sky::platform {

std::int64_t monotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

NodeEvents::NodeEvents(MonotonicNanos clock) : clock_(clock) {
    int fds[2] = {-1, -1};
    // Without the pipe a signal still interrupts poll(); it only loses the
    // wake-up when it lands between two system calls.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        resizeRead_ = fds[0];
        resizeWrite_ = fds[1];
    }
}

NodeEvents::~NodeEvents() {
    for (const int fd : {wakeRead_, wakeWrite_, resizeRead_, resizeWrite_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool NodeEvents::dueByClock(KernelCheck& check) {
    const std::int64_t t = clock_();
    check.calls = 0;
    if (check.waits == waits_) {
        if (!check.at) {
            check.at = t;
            return false;
        }
        if (t - *check.at < checkInterval) {
            return false;
        }
    }
    check.at = t;
    check.waits = waits_;
    return true;
}

void NodeEvents::looked(KernelCheck& check) {
    // The interval counts from the next reading of the clock: none is taken
    // between a wake and the answer to what woke it.
    check.at.reset();
    check.waits = waits_;
    check.calls = 0;
}

void NodeEvents::waited(std::int64_t since) {
    if (clock_() - since >= checkInterval) {
        ++waits_;
    }
}

void NodeEvents::add(EventSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
        sources_.push_back(&source);
    }
}

void NodeEvents::remove(EventSource& source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void NodeEvents::poke(int fd) noexcept {
    if (fd >= 0) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
        errno = saved;
    }
}

void NodeEvents::requestShutdown() noexcept {
    closing_.store(true);
    poke(wakeWrite_);
}

void NodeEvents::requestResize() noexcept {
    poke(resizeWrite_);
}

void NodeEvents::drain(int fd) {
    char buffer[64];
    while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) {
    }
}

Wake NodeEvents::sleep(std::chrono::milliseconds longest) {
    // Kept from sleep to sleep: no allocation on the way to a key's answer.
    std::vector<pollfd>& fds = pollFds_;
    std::vector<EventSource*>& watched = watched_;
    fds.clear();
    watched.clear();
    fds.push_back(pollfd{wakeRead_, POLLIN, 0});
    fds.push_back(pollfd{resizeRead_, POLLIN, 0});
    constexpr std::size_t fixed = 2;
    for (EventSource* source : sources_) {
        const int fd = source->waitFd();
        if (fd >= 0) {
            fds.push_back(pollfd{fd, POLLIN, 0});
            watched.push_back(source);
        }
    }
    const int timeout =
        static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(longest.count(), 0, INT_MAX));
    const int ready = poll(fds.data(), fds.size(), timeout);
    ++sleeps_;
    ++waits_;

    Wake wake = Wake::Timeout;
    if (ready < 0) {
        // Interrupted: a signal, perhaps one of ours.
        wake = closing() ? Wake::Shutdown : Wake::Device;
    }
    if (ready > 0 && fds[1].revents != 0) {
        drain(resizeRead_);
        ++resizes_;
        wake = Wake::Device;
    }
    if (ready > 0 && fds[0].revents != 0) {
        drain(wakeRead_);
        wake = Wake::Shutdown;
    }
    // A device with nothing to show has been asked all the same.
    for (std::size_t i = fixed; ready >= 0 && i < fds.size(); ++i) {
        watched[i - fixed]->woken(fds[i].revents);
        if (fds[i].revents != 0 && wake == Wake::Timeout) {
            wake = Wake::Device;
        }
    }
    return wake;
}

}  // namespace sky::platform
