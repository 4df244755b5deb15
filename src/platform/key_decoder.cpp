#include "platform/key_decoder.hpp"

#include "terminal/cp437.hpp"

namespace sky::platform {

using terminal::KeyKind;
using terminal::LocalKey;
using terminal::unicodeToCp437;

namespace {

constexpr std::uint8_t esc = 0x1B;
// Longer parameter strings are no key we know; keep reading to the end.
constexpr std::size_t maxParams = 8;

LocalKey byteKey(std::uint8_t byte) {
    return LocalKey{KeyKind::Byte, byte};
}

bool isFinal(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}
bool isParamOrIntermediate(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

void KeyDecoder::ground(std::uint8_t byte, std::vector<LocalKey>& keys) {
    if (byte == esc) {
        state_ = State::Escape;
        params_.clear();
    } else if (byte == 0x7F) {
        keys.push_back(byteKey(8));
    } else if (byte < 0x80) {
        keys.push_back(byteKey(byte));
    } else if (utf8_) {
        // A lead byte begins a character; stray continuation bytes and
        // impossible leads are dropped.
        utf8Reader_.reset();
        (void)utf8Reader_.take(byte);
        if (utf8Reader_.pending()) {
            state_ = State::Utf8;
        }
    }
}

void KeyDecoder::endCsi(std::uint8_t final, std::vector<LocalKey>& keys) {
    state_ = State::Ground;
    // Arrows and the like end in a letter and give no key.
    if (final != '~') {
        return;
    }
    if (params_ == "11") {
        keys.push_back(LocalKey{KeyKind::F1, 0});
    } else if (params_ == "12") {
        keys.push_back(LocalKey{KeyKind::F2, 0});
    } else if (params_ == "21") {
        keys.push_back(LocalKey{KeyKind::F10, 0});
    }
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<LocalKey>& keys) {
    switch (state_) {
        case State::Ground:
            ground(byte, keys);
            return;
        case State::Escape:
            if (byte == '[') {
                state_ = State::Csi;
            } else if (byte == 'O') {
                state_ = State::Ss3;
            } else if (byte >= 0x20 && byte <= 0x7E) {
                state_ = State::Ground;  // an Alt-modified key: not ours
            } else {
                // ESC then a control byte or another ESC: the first was a key.
                state_ = State::Ground;
                keys.push_back(byteKey(esc));
                ground(byte, keys);
            }
            return;
        case State::Csi:
            if (byte == '[' && params_.empty()) {
                state_ = State::CsiBracket;
            } else if (isParamOrIntermediate(byte)) {
                if (params_.size() < maxParams) {
                    params_.push_back(static_cast<char>(byte));
                } else {
                    params_ = "?";  // too long to be a key of ours
                }
            } else if (isFinal(byte)) {
                endCsi(byte, keys);
            } else {
                state_ = State::Ground;
                ground(byte, keys);
            }
            return;
        case State::CsiBracket:
            // The Linux console's function keys: ESC [ [ A to ESC [ [ E.
            state_ = State::Ground;
            if (byte == 'A') {
                keys.push_back(LocalKey{KeyKind::F1, 0});
            } else if (byte == 'B') {
                keys.push_back(LocalKey{KeyKind::F2, 0});
            } else if (!isFinal(byte)) {
                ground(byte, keys);
            }
            return;
        case State::Ss3:
            if (isParamOrIntermediate(byte)) {
                params_ = "?";  // a modifier: Shift-F1 is not F1
                return;
            }
            state_ = State::Ground;
            if (!isFinal(byte)) {
                ground(byte, keys);
            } else if (params_.empty() && byte == 'P') {
                keys.push_back(LocalKey{KeyKind::F1, 0});
            } else if (params_.empty() && byte == 'Q') {
                keys.push_back(LocalKey{KeyKind::F2, 0});
            }
            return;
        case State::Utf8:
            if (!Utf8Reader::continuation(byte)) {
                state_ = State::Ground;  // cut short: drop it, keep the new byte
                utf8Reader_.reset();
                ground(byte, keys);
                return;
            }
            if (const auto code = utf8Reader_.take(byte)) {
                if (const auto glyph = unicodeToCp437(*code)) {
                    keys.push_back(byteKey(*glyph));
                }
            }
            if (!utf8Reader_.pending()) {
                state_ = State::Ground;
            }
            return;
    }
}

// Call when no more bytes are expected for now. Only a bare ESC becomes a key; a half-received
// sequence or character is discarded.
void KeyDecoder::finish(std::vector<LocalKey>& keys) {
    if (state_ == State::Escape) {
        keys.push_back(byteKey(esc));
    }
    state_ = State::Ground;
}

// Each call uses a fresh decoder, so a sequence split across two calls is not joined.
std::vector<LocalKey> decodeKeys(std::string_view bytes, bool utf8) {
    KeyDecoder decoder(utf8);
    std::vector<LocalKey> keys;
    for (const char c : bytes) {
        decoder.feed(static_cast<std::uint8_t>(c), keys);
    }
    decoder.finish(keys);
    return keys;
}

}  // namespace sky::platform
