#include "platform/local_console.hpp"

#include <poll.h>
#include <sys/ioctl.h>

#include <array>
#include <cerrno>

#include "platform/frame_renderer.hpp"

namespace sky::platform {

using terminal::LocalKey;
using terminal::Screen;

namespace {

// During a burst of output the sysop sees at most this many frames a second.
constexpr std::int64_t frameInterval = 30'000'000;  // nanoseconds
// How long the rest of an escape sequence may take after its ESC.
constexpr int escapeWaitMs = 25;
// Like a PC's keyboard buffer: keys nobody takes are dropped, not hoarded.
constexpr std::size_t keyQueueLimit = 64;

short pollFor(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? p.revents : short{0};
}

}  // namespace

LocalConsole::LocalConsole(std::shared_ptr<NodeEvents> events, Charset charset)
    : events_(std::move(events)), charset_(charset), decoder_(charset == Charset::Utf8) {}

LocalConsole::~LocalConsole() {
    finish();
}

void LocalConsole::attach(int keyboardFd, int displayFd, bool owned) {
    if (state_ != State::Undecided) {
        return;
    }
    state_ = State::Attached;
    keyboard_ = keyboardFd;
    display_ = displayFd;
    if (owned) {
        owned_ = {keyboardFd, displayFd != keyboardFd ? displayFd : -1};
    }
    if (keyboard_ >= 0 && keyboardMode_.save(keyboard_)) {
        termios raw = keyboardMode_.original();
        makeRaw(raw);
        keyboardMode_.apply(raw);
    }
    events_->add(*this);
    resizesSeen_ = events_->resizes();
    measure();
}

void LocalConsole::measure() {
    winsize size{};
    if (display_ >= 0 && ioctl(display_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        view_ = {size.ws_row, size.ws_col};
    } else {
        view_ = {24, 80};  // what a terminal that cannot say usually is
    }
}

void LocalConsole::attachHeadless() {
    attach(-1, -1, false);
}

void LocalConsole::finish() {
    if (state_ != State::Attached) {
        // An undecided console knows no terminal that is surely the sysop's.
        state_ = State::Finished;
        return;
    }
    if (owed_ && latest_ != nullptr) {
        draw(*latest_);
    }
    if (everDrawn_ && display_ >= 0) {
        writeOut(display_, leaveFrame(view_));
    }
    keyboardMode_.restore();
    events_->remove(*this);
    for (const int fd : owned_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    owned_ = {-1, -1};
    keyboard_ = -1;
    display_ = -1;
    state_ = State::Finished;
}

void LocalConsole::keyboardGone() {
    decoder_.finish(decoded_);
    keyboardMode_.restore();
    keyboard_ = -1;
}

bool LocalConsole::readKeyBytes() {
    std::array<std::uint8_t, 256> buffer{};
    const ssize_t n = read(keyboard_, buffer.data(), buffer.size());
    if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            decoder_.feed(buffer[static_cast<std::size_t>(i)], decoded_);
        }
        return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        keyboardGone();
    }
    return false;
}

void LocalConsole::takeKeys(short revents) {
    if (keyboard_ < 0) {
        return;
    }
    if ((revents & POLLIN) != 0) {
        // A terminal sends a whole key at once; the rest of an escape
        // sequence, if any, is a moment behind, else the ESC was a key.
        for (bool more = readKeyBytes(); more && decoder_.pending();) {
            more = (pollFor(keyboard_, escapeWaitMs) & POLLIN) != 0 && readKeyBytes();
        }
        if (keyboard_ >= 0) {
            decoder_.finish(decoded_);
        }
    } else if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        keyboardGone();
    }
    for (const LocalKey& key : decoded_) {
        if (keys_.size() < keyQueueLimit) {
            keys_.push_back(key);
        }
    }
    decoded_.clear();
}

void LocalConsole::woken(short revents) {
    takeKeys(revents);
    events_->looked(check_);
}

std::optional<LocalKey> LocalConsole::readKey() {
    if (keys_.empty() && keyboard_ >= 0 && events_->due(check_)) {
        takeKeys(pollFor(keyboard_, 0));
    }
    if (keys_.empty()) {
        return std::nullopt;
    }
    const LocalKey key = keys_.front();
    keys_.pop_front();
    return key;
}

void LocalConsole::show(const Screen& screen, bool settle) {
    if (state_ != State::Attached || display_ < 0) {
        return;
    }
    if (events_->resizes() != resizesSeen_) {
        resizesSeen_ = events_->resizes();
        measure();
        drawnValid_ = false;  // the terminal has reflowed what it showed
    }
    if (!settle && drawnValid_) {
        const std::int64_t now = events_->now();
        if (!owed_) {
            owedSince_ = now;
        }
        // Once the door has slept, the frame's time counts from the first
        // change: the answer to what woke it reaches the caller, at the
        // next settle, before the sysop's frame is written.
        const std::int64_t since = events_->sleeps() != sleepsAtDraw_ ? owedSince_ : lastDraw_;
        if (now - since < frameInterval) {
            // Not copied: this runs after every text of a burst.
            latest_ = &screen;
            owed_ = true;
            return;
        }
    }
    if (settle && drawnValid_ && !owed_ && screen == drawn_) {
        return;  // the door waits on a view that has not changed
    }
    draw(screen);
}

void LocalConsole::draw(const Screen& screen) {
    owed_ = false;
    latest_ = nullptr;
    if (display_ < 0) {
        return;
    }
    const std::string text =
        drawnValid_ ? drawChanges(drawn_, screen, charset_, view_) : drawFrame(screen, charset_, view_);
    lastDraw_ = events_->now();
    sleepsAtDraw_ = events_->sleeps();
    everDrawn_ = true;
    // A frame cut short leaves the terminal unknown: the next is drawn whole.
    drawnValid_ = writeOut(display_, text);
    if (drawnValid_) {
        drawn_ = screen;
    }
}

void LocalConsole::bell() {
    if (state_ == State::Attached && display_ >= 0) {
        writeOut(display_, "\a");
    }
}

bool LocalConsole::writeOut(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR && !events_->closing()) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !events_->closing()) {
            const std::int64_t since = events_->now();
            std::array<pollfd, 2> fds = {pollfd{fd, POLLOUT, 0}, pollfd{events_->shutdownFd(), POLLIN, 0}};
            poll(fds.data(), fds.size(), -1);
            events_->waited(since);
            continue;
        }
        if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && fd == display_) {
            display_ = -1;  // the sysop's terminal is gone
        }
        return false;
    }
    return true;
}

}  // namespace sky::platform
