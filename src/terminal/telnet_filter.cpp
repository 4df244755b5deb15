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
// A first subnegotiation longer than this is no telnet client's.
constexpr std::size_t heldLimit = 256;

}  // namespace

void TelnetFilter::receive(std::uint8_t byte, Keys& keys) {
    switch (state_) {
        case State::Data:
            if (byte == iac && telnetPossible_) {
                state_ = State::Command;
                if (!telnetCaller_) {
                    held_.assign(1, static_cast<char>(byte));
                }
                return;
            }
            key(byte, keys);
            return;
        case State::Command:
            state_ = State::Data;
            if (byte >= will && byte <= dont) {
                state_ = State::Option;
            } else if (byte == subnegotiationBegin) {
                state_ = State::Subnegotiation;
            } else if (!telnetCaller_) {
                held_ += static_cast<char>(byte);
                release(keys);
                return;
            } else if (byte == iac) {
                key(byte, keys);  // IAC IAC is the data byte 0xFF
                return;
            }
            break;
        case State::Option:
            state_ = State::Data;
            negotiated();
            return;
        case State::Subnegotiation:
            if (byte == iac) {
                state_ = State::SubnegotiationCommand;
            }
            break;
        case State::SubnegotiationCommand:
            // IAC IAC inside is a doubled data byte; only IAC SE ends it.
            if (byte == subnegotiationEnd) {
                state_ = State::Data;
                negotiated();
                return;
            }
            state_ = State::Subnegotiation;
            break;
    }
    if (!telnetCaller_) {
        held_ += static_cast<char>(byte);
        if (held_.size() >= heldLimit) {
            release(keys);
        }
    }
}

void TelnetFilter::endOfInput(Keys& keys) {
    while (!held_.empty()) {
        release(keys);
    }
    afterCr_ = false;
}

void TelnetFilter::key(std::uint8_t byte, Keys& keys) {
    // ENTER is CR alone, CR LF or CR NUL by terminal program; the door
    // wants one CR. The byte after a CR is never held back waiting for it.
    const bool secondHalf = afterCr_ && (byte == lf || byte == 0);
    afterCr_ = byte == cr;
    if (!secondHalf) {
        keys.push_back(byte);
    }
}

void TelnetFilter::release(Keys& keys) {
    const std::string rest = held_.substr(1);
    held_.clear();
    state_ = State::Data;
    key(iac, keys);
    for (const char c : rest) {
        receive(static_cast<std::uint8_t>(c), keys);
    }
}

void TelnetFilter::negotiated() {
    telnetCaller_ = true;
    held_.clear();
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
