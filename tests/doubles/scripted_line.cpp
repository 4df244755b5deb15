/*
 * Plays the caller's end of the line against the virtual clock. Scripted bytes wait in script_ and
 * move to received_ once their time has come, while whatever the door sends gathers in sent_. A
 * prompt found there schedules its answer as one more arrival, so typed and answered input take
 * the same path. ScriptedOpener lends the line to the door through a forwarding wrapper.
 */
#include "doubles/scripted_line.hpp"

#include <algorithm>

namespace sky::testing {

ScriptedLine::ScriptedLine(VirtualClock& clock) : clock_(clock) {
    clock_.watch(*this);
}

void ScriptedLine::arrive(std::int64_t atMs, std::string bytes) {
    script_.push_back({atMs, std::move(bytes)});
    // collectArrived and nextEventAfter both stop at the first entry that settles the matter, so
    // they rely on time order; equal times keep the order given.
    std::stable_sort(script_.begin(), script_.end(),
                     [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
}

void ScriptedLine::answer(std::string prompt, std::string keys) {
    answers_.push_back({std::move(prompt), std::move(keys)});
    // The prompt may have been sent already, so look at once and not only at the next send.
    matchAnswers();
}

void ScriptedLine::matchAnswers() {
    while (!answers_.empty()) {
        const Answer& next = answers_.front();
        // Searches all the bytes sent, not one send, so a prompt split over two sends is found.
        // Starting past the last match means two answers to the same prompt need it sent twice.
        const std::size_t at = sent_.find(next.prompt, matchedUpTo_);
        if (at == std::string::npos) {
            return;
        }
        matchedUpTo_ = at + next.prompt.size();
        // A millisecond on: after the door has shown the prompt and dropped
        // what was typed ahead, when it next sleeps.
        arrive(clock_.elapsed() + 1, next.keys);
        answers_.pop_front();
    }
}

void ScriptedLine::collectArrived() {
    const std::int64_t now = clock_.elapsed();
    auto it = script_.begin();
    for (; it != script_.end() && it->at <= now; ++it) {
        received_.insert(received_.end(), it->bytes.begin(), it->bytes.end());
    }
    script_.erase(script_.begin(), it);
}

void ScriptedLine::send(std::string_view bytes) {
    if (!carrier()) {
        return;
    }
    if (carrierDropAfter_) {
        // With a limit of 10 and 8 bytes sent, a send of 5 is cut to 2; sent_ then reaches the
        // limit and carrier() turns false.
        const std::size_t room = *carrierDropAfter_ > sent_.size() ? *carrierDropAfter_ - sent_.size() : 0;
        bytes = bytes.substr(0, std::min(room, bytes.size()));
    }
    sent_.append(bytes);
    sends_.push_back(bytes.size());
    matchAnswers();
}

void ScriptedLine::notice(Notice how) {
    // Reaching the time is not enough: carrier() stays true until an access of the chosen kind
    // comes by, and from then on hungUp_ stays set.
    if (hangUpAt_ && how == hangUpNotice_ && clock_.elapsed() >= *hangUpAt_) {
        hungUp_ = true;
    }
}

void ScriptedLine::flush() {
    ++flushes_;
    notice(Notice::OnWrite);
}

bool ScriptedLine::carrier() {
    if (hungUp_) {
        return false;
    }
    if (carrierDropAt_ && clock_.elapsed() >= *carrierDropAt_) {
        return false;
    }
    return !(carrierDropAfter_ && sent_.size() >= *carrierDropAfter_);
}

// Counts bytes still to arrive as well as those received; an answer whose prompt hasn't been sent
// is not in script_ yet and doesn't count.
std::size_t ScriptedLine::unread() const {
    std::size_t bytes = received_.size();
    for (const Arrival& arrival : script_) {
        bytes += arrival.bytes.size();
    }
    return bytes;
}

bool ScriptedLine::dataWaiting() {
    notice(Notice::OnRead);
    collectArrived();
    return !received_.empty();
}

std::uint8_t ScriptedLine::readByte() {
    collectArrived();
    // A 0 here looks the same as a received zero byte; dataWaiting() tells the two apart.
    if (received_.empty()) {
        return 0;
    }
    const std::uint8_t byte = received_.front();
    received_.pop_front();
    return byte;
}

void ScriptedLine::takeInNow() {
    notice(Notice::OnRead);
    collectArrived();
}

std::optional<std::int64_t> ScriptedLine::nextEventAfter(std::int64_t now) const {
    std::optional<std::int64_t> next;
    for (const Arrival& arrival : script_) {
        if (arrival.at > now) {
            next = arrival.at;
            break;
        }
    }
    // The earliest event wins: from 0, with an arrival at 500, a carrier drop at 300 and a hang-up
    // at 400, the result is 300.
    for (const auto& at : {carrierDropAt_, hangUpAt_}) {
        if (at && *at > now && (!next || *at < *next)) {
            next = at;
        }
    }
    return next;
}

namespace {

// The kit owns what it opens; the test keeps the real line.
class BorrowedLine : public terminal::Line {
public:
    explicit BorrowedLine(ScriptedLine& line) : line_(line) {}
    void send(std::string_view bytes) override { line_.send(bytes); }
    void flush() override { line_.flush(); }
    bool carrier() override { return line_.carrier(); }
    bool dataWaiting() override { return line_.dataWaiting(); }
    std::uint8_t readByte() override { return line_.readByte(); }
    void takeInNow() override { line_.takeInNow(); }
    bool mayCarryTelnet() const override { return line_.mayCarryTelnet(); }
    void close() override { line_.close(); }

private:
    ScriptedLine& line_;
};

}  // namespace

terminal::OpenedLine ScriptedOpener::open(const terminal::LineSettings& settings) {
    requests_.push_back(settings);
    // Each open makes a new wrapper round the same line, so destroying one leaves the captured
    // bytes for the test to read.
    return {std::make_unique<BorrowedLine>(line_), {}};
}

}  // namespace sky::testing
