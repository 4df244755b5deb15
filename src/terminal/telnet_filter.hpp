// What the caller's terminal program adds to the byte stream, taken out on
// the way in and allowed for on the way out: telnet commands (IAC ...), and
// the LF or NUL that a telnet client or a line-mode sender puts after CR.
// Pure code over bytes; the serial kit runs every line byte through it, an
// arrival at a time.
//
// The LF or NUL of an ENTER comes with its CR, in the same arrival; one that
// comes later is a key of its own, typed at whatever prompt is up by then.
//
// A caller is a telnet client once he has sent a whole negotiation (IAC
// WILL, WONT, DO or DONT and its option, or IAC SB ... IAC SE); a telnet
// client sends one first thing, in one piece. Until then a 0xFF is held only
// while what follows may still make such a negotiation: otherwise, or when
// the line has nothing more, it is the key 255 and the bytes after it are
// read afresh. From then on every IAC sequence is his telnet's, and is
// taken out.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace sky::terminal {

// What the door sees of the caller's bytes, in order.
using Keys = std::deque<std::uint8_t>;

class TelnetFilter {
public:
    // On a line that cannot carry telnet every byte is the caller's own.
    explicit TelnetFilter(bool telnetPossible = false) : telnetPossible_(telnetPossible) {}

    // Takes the next byte from the line and appends to `keys` what the door
    // sees of it: nothing while it is part of a telnet command or the second
    // half of an ENTER, more than one byte when bytes held turn out to be
    // keys.
    void receive(std::uint8_t byte, Keys& keys);
    // The line has nothing more waiting, which ends an arrival: bytes held
    // as a possible first negotiation are keys after all, and a CR has had
    // its chance of a second half.
    void endOfInput(Keys& keys);

    // True once the caller has sent a whole negotiation: from then on a 0xFF
    // sent to him must be doubled, or his telnet reads it as a command.
    bool telnetCaller() const { return telnetCaller_; }
    // The line may carry telnet and the caller has not shown his yet.
    bool mayYetBeTelnet() const { return telnetPossible_ && !telnetCaller_; }

    // `text` as it must go on the line to this caller.
    std::string forCaller(std::string_view text) const;

private:
    enum class State : std::uint8_t { Data, Command, Option, Subnegotiation, SubnegotiationCommand };

    void key(std::uint8_t byte, Keys& keys);
    // The first held byte is the key 255; the rest are read afresh.
    void release(Keys& keys);
    void negotiated();

    bool telnetPossible_;
    State state_ = State::Data;
    bool afterCr_ = false;
    bool telnetCaller_ = false;
    // A possible first negotiation, from its IAC on, while the caller is not
    // known to be telnet.
    std::string held_;
};

}  // namespace sky::terminal
