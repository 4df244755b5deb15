// What the caller's terminal program adds to the byte stream, taken out on
// the way in and allowed for on the way out: telnet commands (IAC ...), and
// the LF or NUL that a telnet client or a line-mode sender puts after CR.
// Pure code over bytes; the serial kit runs every line byte through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sky::terminal {

class TelnetFilter {
public:
    // The byte the door sees for `byte`, or nothing when it belongs to a
    // telnet command or is the second half of an ENTER.
    std::optional<std::uint8_t> receive(std::uint8_t byte);

    // True once the caller has sent a telnet command: from then on a 0xFF
    // sent to it must be doubled, or its telnet reads it as a command.
    bool telnetCaller() const { return telnetCaller_; }

    // `text` as it must go on the line to this caller.
    std::string forCaller(std::string_view text) const;

private:
    enum class State : std::uint8_t { Data, Command, Option, Subnegotiation, SubnegotiationCommand };

    State state_ = State::Data;
    bool afterCr_ = false;
    bool telnetCaller_ = false;
};

}  // namespace sky::terminal
