// The caller's side of the line, scripted: bytes that arrive at given times,
// a carrier that drops at a chosen time or after so many bytes sent, a
// hang-up the line finds out about late, and every byte the door sent,
// captured in order.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doubles/virtual_clock.hpp"
#include "terminal/devices.hpp"

namespace sky::testing {

class ScriptedLine : public terminal::Line, public ScheduledEvents {
public:
    explicit ScriptedLine(VirtualClock& clock);

    // The caller types `bytes`, arriving `atMs` milliseconds after the start.
    void arrive(std::int64_t atMs, std::string bytes);
    // The caller types `keys` once the door has sent `prompt` (after what
    // the answers before it waited for), as soon as the door waits for him.
    // Answers are taken in the order they were given.
    void answer(std::string prompt, std::string keys);
    void dropCarrierAt(std::int64_t atMs) { carrierDropAt_ = atMs; }
    void dropCarrierAfterSending(std::size_t bytes) { carrierDropAfter_ = bytes; }
    // The caller hangs up at `atMs` (waking a sleep, as a real hang-up does),
    // and the line finds out only when it next writes (a flush) or reads (a
    // look for input, a discard), as a real line does between its looks at
    // the kernel.
    enum class Notice : std::uint8_t { OnWrite, OnRead };
    void hangUpAt(std::int64_t atMs, Notice noticed) {
        hangUpAt_ = atMs;
        hangUpNotice_ = noticed;
    }
    // As a BBS's standard input and output may (so the line starts), or as
    // a serial port may not.
    void carryTelnet(bool possible) { telnet_ = possible; }

    const std::string& sent() const { return sent_; }
    // The size of each send, in order: shows how output was chunked.
    const std::vector<std::size_t>& sends() const { return sends_; }
    bool closed() const { return closed_; }
    // Bytes the caller has typed, or will type, that the door never looked at.
    std::size_t unread() const;
    int flushes() const { return flushes_; }

    void send(std::string_view bytes) override;
    void flush() override;
    bool carrier() override;
    bool dataWaiting() override;
    std::uint8_t readByte() override;
    void takeInNow() override;
    bool mayCarryTelnet() const override { return telnet_; }
    void close() override { closed_ = true; }

    std::optional<std::int64_t> nextEventAfter(std::int64_t now) const override;

private:
    struct Arrival {
        std::int64_t at;
        std::string bytes;
    };
    struct Answer {
        std::string prompt;
        std::string keys;
    };
    void collectArrived();
    void notice(Notice how);
    void matchAnswers();

    VirtualClock& clock_;
    std::vector<Arrival> script_;
    std::deque<Answer> answers_;
    std::size_t matchedUpTo_ = 0;
    std::deque<std::uint8_t> received_;
    std::string sent_;
    std::vector<std::size_t> sends_;
    std::optional<std::int64_t> carrierDropAt_;
    std::optional<std::size_t> carrierDropAfter_;
    std::optional<std::int64_t> hangUpAt_;
    Notice hangUpNotice_ = Notice::OnRead;
    bool hungUp_ = false;
    bool telnet_ = true;
    bool closed_ = false;
    int flushes_ = 0;
};

// Hands the door the scripted line (keeping ownership with the test) and
// remembers how it was asked to open it.
class ScriptedOpener : public terminal::LineOpener {
public:
    explicit ScriptedOpener(ScriptedLine& line) : line_(line) {}
    terminal::OpenedLine open(const terminal::LineSettings& settings) override;
    const std::vector<terminal::LineSettings>& requests() const { return requests_; }

private:
    ScriptedLine& line_;
    std::vector<terminal::LineSettings> requests_;
};

}  // namespace sky::testing
