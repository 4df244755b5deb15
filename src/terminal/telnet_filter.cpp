#include "terminal/telnet_filter.hpp"

namespace sky::terminal {

namespace {

constexpr std::uint8_t iac = 255;
constexpr std::uint8_t subnegotiationEnd = 240;
constexpr std::uint8_t subnegotiationBegin = 250;
constexpr std::uint8_t will = 251;
constexpr std::uint8_t dont = 254;
constexpr std::uint8_t cr = 13;
constexpr std::uint8_t lf = 10;

}  // namespace

std::optional<std::uint8_t> TelnetFilter::receive(std::uint8_t byte) {
    switch (state_) {
        case State::Data:
            if (byte == iac) {
                state_ = State::Command;
                return std::nullopt;
            }
            break;
        case State::Command:
            telnetCaller_ = true;
            state_ = State::Data;
            if (byte == iac) {
                break;  // IAC IAC is the data byte 0xFF
            }
            if (byte >= will && byte <= dont) {
                state_ = State::Option;
            } else if (byte == subnegotiationBegin) {
                state_ = State::Subnegotiation;
            }
            return std::nullopt;
        case State::Option:
            state_ = State::Data;
            return std::nullopt;
        case State::Subnegotiation:
            if (byte == iac) {
                state_ = State::SubnegotiationCommand;
            }
            return std::nullopt;
        case State::SubnegotiationCommand:
            // IAC IAC inside is a doubled data byte; only IAC SE ends it.
            state_ = byte == subnegotiationEnd ? State::Data : State::Subnegotiation;
            return std::nullopt;
    }
    // ENTER is CR alone, CR LF or CR NUL by terminal program; the door
    // wants one CR. The byte after a CR is never held back waiting for it.
    const bool secondHalf = afterCr_ && (byte == lf || byte == 0);
    afterCr_ = byte == cr;
    if (secondHalf) {
        return std::nullopt;
    }
    return byte;
}

std::string TelnetFilter::forCaller(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (telnetCaller_ && static_cast<std::uint8_t>(c) == iac) {
            out += c;
        }
    }
    return out;
}

}  // namespace sky::terminal
