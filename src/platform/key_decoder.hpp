// Turns the bytes a sysop's terminal sends into the node's local keys: screen
// bytes, and the function keys F1, F2 and F10 whatever escape dialect the
// terminal speaks. Pure: the console feeds it what it reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "terminal/devices.hpp"

namespace sky::platform {

class KeyDecoder {
public:
    // With utf8 false, bytes above 0x7F (a terminal in a legacy charset whose
    // meaning we cannot know) are dropped.
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    void feed(std::uint8_t byte, std::vector<terminal::LocalKey>& keys);
    // Nothing more is coming for now: a lone ESC becomes a key, a sequence
    // cut short is dropped.
    void finish(std::vector<terminal::LocalKey>& keys);
    // A sequence is open; its end may still arrive.
    bool pending() const { return state_ != State::Ground; }

private:
    enum class State : std::uint8_t { Ground, Escape, Csi, CsiBracket, Ss3, Utf8 };

    void ground(std::uint8_t byte, std::vector<terminal::LocalKey>& keys);
    void endCsi(std::uint8_t final, std::vector<terminal::LocalKey>& keys);

    bool utf8_;
    State state_ = State::Ground;
    std::string params_;  // of the escape sequence being read
    Utf8Reader utf8Reader_;
};

// Convenience for whole inputs: feeds every byte, then finishes.
std::vector<terminal::LocalKey> decodeKeys(std::string_view bytes, bool utf8 = true);

}  // namespace sky::platform
