#include "platform/fd_line.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

namespace sky::platform {

namespace {

// Caller input held for the door; beyond it bytes wait in the kernel, where
// the flow control holds the sender back.
constexpr std::size_t readLimit = std::size_t{64} * 1024;
// Sends are written out once this much is waiting.
constexpr std::size_t sendChunk = 4096;

// Between two looks at what the kernel still holds for the caller.
constexpr std::int64_t drainStep = 10'000'000;  // nanoseconds

std::int64_t nanos(std::chrono::milliseconds duration) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

int roundUpMillis(std::int64_t nanoseconds) {
    const std::int64_t millis = (nanoseconds + 999'999) / 1'000'000;
    return static_cast<int>(std::clamp<std::int64_t>(millis, 0, INT_MAX));
}

// Bytes written but not yet taken by the other side, where the kernel
// tells: a terminal's or socket's output queue (TIOCOUTQ is SIOCOUTQ), a
// pipe's contents.
int queuedBytes(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return 0;
    }
    int queued = 0;
    if (S_ISFIFO(st.st_mode)) {
        return ioctl(fd, FIONREAD, &queued) == 0 ? queued : 0;
    }
    if (S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode)) {
        return ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : 0;
    }
    return 0;
}

bool isPseudoTerminal(int fd) {
    struct stat st {};
    // Unix 98 pseudo-terminal slaves have the majors 136 to 143.
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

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
    const std::size_t before = in_.size() - inHead_;
    take(revents);
    // Bytes from the caller woke the door: what it sends next answers them.
    answerOwed_ = answerOwed_ || in_.size() - inHead_ > before;
    // The sleep has asked the kernel: a second look now would only repeat it.
    events_->looked(check_);
}

std::size_t FdLine::room() const {
    return readLimit - std::min(readLimit, in_.size() - inHead_);
}

bool FdLine::readSome() {
    if (inHead_ == in_.size()) {
        in_.clear();
        inHead_ = 0;
    }
    std::array<std::uint8_t, 4096>& buffer = readBuffer_;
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

void FdLine::takeInNow() {
    if (room() > 0) {
        look();
        events_->looked(check_);
    }
}

void FdLine::send(std::string_view bytes) {
    if (lost_ || closed_) {
        return;
    }
    if (answerOwed_ && !bytes.empty()) {
        // The answer's first byte goes out at once, as a UART would send it,
        // while the door works out the rest. Only one: the rest, a prompt
        // among it, waits for the flush after the next prompt's discard, so
        // that no answer to it can come in before the discard.
        answerOwed_ = false;
        out_.push_back(bytes.front());
        flush();
        bytes.remove_prefix(1);
    }
    // Most sends are one byte of a colour-coded text.
    if (bytes.size() == 1) {
        out_.push_back(bytes.front());
    } else {
        out_.append(bytes);
    }
    if (out_.size() - outHead_ >= sendChunk) {
        flush();
    }
}

void FdLine::flush() {
    if (outHead_ >= out_.size()) {
        return;
    }
    const std::int64_t start = events_->now();
    std::int64_t lastProgress = start;
    while (outHead_ < out_.size() && !lost_ && !closed_) {
        const std::int64_t patienceLeft = nanos(patience_.stalledSend) - (events_->now() - lastProgress);
        if (patienceLeft <= 0) {
            lose();  // a caller who takes nothing is as good as gone
            break;
        }
        // Once shutting down, write only what goes without waiting.
        const bool ending = events_->closing();
        std::array<pollfd, 2> fds = {pollfd{outFd_, POLLOUT, 0}, pollfd{events_->shutdownFd(), POLLIN, 0}};
        const int ready = poll(fds.data(), fds.size(), ending ? 0 : roundUpMillis(patienceLeft));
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
            lastProgress = events_->now();
            lastWrite_ = lastProgress;
            wrote_ = true;
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            lose();
        }
    }
    out_.clear();
    outHead_ = 0;
    // A caller slow to take his bytes held the door here, not in a sleep.
    events_->waited(start);
}

void FdLine::drain() {
    const std::int64_t start = events_->now();
    const bool pty = isPseudoTerminal(outFd_);
    for (;;) {
        const std::int64_t now = events_->now();
        std::int64_t wait = 0;
        if (queuedBytes(outFd_) > 0) {
            wait = std::min(nanos(patience_.drain) - (now - start), drainStep);
        } else if (pty && wrote_) {
            wait = nanos(patience_.ptyHold) - (now - lastWrite_);
        }
        if (wait <= 0 || events_->closing()) {
            return;
        }
        // No events asked: only a hang-up or an error ends the wait early.
        std::array<pollfd, 2> fds = {pollfd{outFd_, 0, 0}, pollfd{events_->shutdownFd(), POLLIN, 0}};
        const int ready = poll(fds.data(), fds.size(), roundUpMillis(wait));
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return;
        }
    }
}

void FdLine::close() {
    if (closed_) {
        return;
    }
    out_.clear();
    outHead_ = 0;
    if (!lost_ && outFd_ >= 0) {
        drain();
    }
    closed_ = true;
    events_->remove(*this);
    release();
}

}  // namespace sky::platform
