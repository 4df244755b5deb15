#include "platform/fd_line.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace sky::platform {

namespace {

// Caller input held for the door; beyond it bytes wait in the kernel, where
// the flow control holds the sender back.
constexpr std::size_t readLimit = std::size_t{64} * 1024;
// Sends are written out once this much is waiting.
constexpr std::size_t sendChunk = 4096;
// A sender that never stops must not hold flushInput() forever.
constexpr int flushInputReads = 64;

short pollNow(int fd, short events) {
    pollfd p{fd, events, 0};
    int ready = 0;
    do {
        ready = poll(&p, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? p.revents : short{0};
}

}  // namespace

FdLine::FdLine(int inFd, int outFd, std::shared_ptr<NodeEvents> events)
    : inFd_(inFd), outFd_(outFd), events_(std::move(events)) {
    if (inFd_ < 0 || outFd_ < 0) {
        lost_ = true;
    }
    events_->add(*this);
}

FdLine::~FdLine() {
    events_->remove(*this);
}

void FdLine::lose() {
    lost_ = true;
    out_.clear();
    outHead_ = 0;
}

int FdLine::waitFd() const {
    return lost_ || closed_ || room() == 0 ? -1 : inFd_;
}

void FdLine::woken(short revents) {
    take(revents);
}

std::size_t FdLine::room() const {
    return readLimit - std::min(readLimit, in_.size() - inHead_);
}

bool FdLine::readSome() {
    if (inHead_ == in_.size()) {
        in_.clear();
        inHead_ = 0;
    }
    std::array<std::uint8_t, 4096> buffer{};
    const ssize_t n = read(inFd_, buffer.data(), std::min(buffer.size(), room()));
    if (n > 0) {
        in_.insert(in_.end(), buffer.begin(), buffer.begin() + n);
        return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        lose();
    }
    return false;
}

void FdLine::take(short revents) {
    if (lost_ || closed_) {
        return;
    }
    if ((revents & (POLLIN | POLLNVAL)) == POLLIN) {
        // Input still to read before a hang-up counts.
        if (room() > 0) {
            readSome();
        }
    } else if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        lose();
    }
}

void FdLine::look() {
    if (lost_ || closed_) {
        return;
    }
    if (!modemCarrier()) {
        lose();
        return;
    }
    take(pollNow(inFd_, POLLIN));
}

bool FdLine::carrier() {
    if (!lost_ && !closed_ && events_->due(check_)) {
        look();
    }
    return !lost_ && !closed_;
}

bool FdLine::dataWaiting() {
    if (inHead_ == in_.size() && events_->due(check_)) {
        look();
    }
    return inHead_ < in_.size();
}

std::uint8_t FdLine::readByte() {
    if (inHead_ >= in_.size()) {
        return 0;
    }
    return in_[inHead_++];
}

void FdLine::flushInput() {
    in_.clear();
    inHead_ = 0;
    for (int i = 0; i < flushInputReads && !lost_ && !closed_; ++i) {
        const short revents = pollNow(inFd_, POLLIN);
        if (revents == 0) {
            break;
        }
        take(revents);
        in_.clear();
        inHead_ = 0;
    }
}

void FdLine::send(std::string_view bytes) {
    if (lost_ || closed_) {
        return;
    }
    out_.append(bytes);
    if (out_.size() - outHead_ >= sendChunk) {
        flush();
    }
}

void FdLine::flush() {
    while (outHead_ < out_.size() && !lost_ && !closed_) {
        // Once shutting down, write only what goes without waiting.
        const bool ending = events_->closing();
        std::array<pollfd, 2> fds = {pollfd{outFd_, POLLOUT, 0}, pollfd{events_->shutdownFd(), POLLIN, 0}};
        const int ready = poll(fds.data(), fds.size(), ending ? 0 : -1);
        if (ready < 0 && errno != EINTR) {
            lose();
            break;
        }
        if (ready <= 0 || fds[0].revents == 0) {
            if (ending || events_->closing()) {
                lose();
            }
            continue;
        }
        const std::size_t chunk = std::min(out_.size() - outHead_, sendChunk);
        const ssize_t n = write(outFd_, out_.data() + outHead_, chunk);
        if (n > 0) {
            outHead_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            lose();
        }
    }
    out_.clear();
    outHead_ = 0;
}

void FdLine::close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    out_.clear();
    outHead_ = 0;
    events_->remove(*this);
    release();
}

}  // namespace sky::platform
