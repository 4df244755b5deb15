#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doubles/utf8_cases.hpp"

namespace sky::platform {
namespace {

using terminal::KeyKind;
using terminal::LocalKey;

LocalKey b(int byte) {
    return LocalKey{KeyKind::Byte, static_cast<std::uint8_t>(byte)};
}
const LocalKey f1{KeyKind::F1, 0};
const LocalKey f2{KeyKind::F2, 0};
const LocalKey f10{KeyKind::F10, 0};

struct Case {
    const char* name;
    std::string bytes;
    std::vector<LocalKey> keys;
};

TEST(KeyDecoder, DecodesWhatTerminalsSend) {
    // An empty key list means the input is swallowed whole, so no tail of an unknown sequence
    // shows up as typed text. A lone escape is a key, but a sequence cut short after its bracket
    // is not. UTF-8 comes out as the PC byte of its glyph: C3 A9 gives 0x82. Some literals are
    // split because a hex escape would otherwise take the following a as another digit.
    const Case cases[] = {
        {"printable", "aZ 9~", {b('a'), b('Z'), b(' '), b('9'), b('~')}},
        {"enter", "\r", {b(13)}},
        {"delete is backspace", "\x7f\b", {b(8), b(8)}},
        {"control bytes pass", "\t\x01", {b(9), b(1)}},
        {"F1 application mode", "\x1bOP", {f1}},
        {"F1 vt220", "\x1b[11~", {f1}},
        {"F1 linux console", "\x1b[[A", {f1}},
        {"F2 application mode", "\x1bOQ", {f2}},
        {"F2 vt220", "\x1b[12~", {f2}},
        {"F2 linux console", "\x1b[[B", {f2}},
        {"F10", "\x1b[21~", {f10}},
        {"arrow dropped whole", "x\x1b[Dy", {b('x'), b('y')}},
        {"application arrow dropped", "\x1bOA", {}},
        {"modified arrow dropped", "\x1b[1;5A", {}},
        {"shift F10 is not F10", "\x1b[21;2~", {}},
        {"shift F1 is not F1", "\x1bO2P", {}},
        {"F5 dropped", "\x1b[15~", {}},
        {"linux console F3 dropped", "\x1b[[C", {}},
        {"alt key dropped", "\x1bx", {}},
        {"lone escape", "\x1b", {b(27)}},
        {"two escapes", "\x1b\x1b", {b(27), b(27)}},
        {"escape then enter", "\x1b\r", {b(27), b(13)}},
        {"sequence cut short", "\x1b[1", {}},
        {"sequence broken by control byte", "\x1b[1\r", {b(13)}},
        {"overlong parameters", "\x1b[" + std::string(100, '1') + "~a", {b('a')}},
        {"utf8 two bytes", "\xc3\xa9", {b(0x82)}},
        {"utf8 three bytes", "\xe2\x96\x91", {b(0xB0)}},
        {"utf8 pc control glyph", "\xe2\x98\xba", {b(0x01)}},
        {"utf8 without pc glyph", "\xe2\x82\xac", {}},
        {"utf8 four bytes", "\xf0\x9f\x98\x80", {}},
        {"utf8 cut short",
         "\xc3"
         "a",
         {b('a')}},
        {"stray continuation",
         "\xa9"
         "a",
         {b('a')}},
        {"overlong encoding", "\xc0\xaf\xe0\x80\xaf", {}},
        {"surrogate", "\xed\xa0\x80", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeKeys(c.bytes), c.keys) << c.name;
    }
}

TEST(KeyDecoder, ASysopsGlyphsInUtf8AreTheirPcBytesAndNothingElseIs) {
    for (const auto& c : sky::testing::utf8Cases) {
        std::vector<LocalKey> expected;
        if (c.cp437) {
            expected.push_back(b(*c.cp437));
        }
        expected.push_back(b('q'));
        EXPECT_EQ(decodeKeys(c.bytes + "q"), expected) << c.name;
    }
}

TEST(KeyDecoder, AsciiTerminalDropsHighBytes) {
    // With UTF-8 off, bytes from 0x80 up are dropped one by one, so E9 cannot swallow what follows
    // it as a lead byte might.
    EXPECT_EQ(decodeKeys("\xc3\xa9"
                         "a\xe9",
                         false),
              std::vector<LocalKey>{b('a')});
}

TEST(KeyDecoder, SequenceSplitAcrossReadsStaysOneKey) {
    KeyDecoder decoder;
    std::vector<LocalKey> keys;
    for (const char c : std::string("\x1b[21~")) {
        // Checked before each byte, so none of the first four may yield a key; only the closing
        // tilde does.
        EXPECT_TRUE(keys.empty());
        decoder.feed(static_cast<std::uint8_t>(c), keys);
    }
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(keys, std::vector<LocalKey>{f10});
}

TEST(KeyDecoder, PendingUntilTheSequenceEnds) {
    KeyDecoder decoder;
    std::vector<LocalKey> keys;
    decoder.feed(0x1B, keys);
    EXPECT_TRUE(decoder.pending());
    // An escape may be a key or the start of a sequence, and finish() settles it as the key.
    decoder.finish(keys);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(keys, std::vector<LocalKey>{b(27)});
}

TEST(KeyDecoder, AnyBytesAtAllDecodeSafely) {
    std::mt19937 random(1996);
    std::uniform_int_distribution<int> byte(0, 255);
    // Weighted towards the bytes that open and continue sequences.
    const std::string starters = "\x1b[O;~1\xc3\xe2\xf0\x80\xbf";
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int length = byte(random) % 24;
        for (int i = 0; i < length; ++i) {
            const int b = byte(random);
            // Half the draws pick one of the 11 starters, 40 % 11 = 7 being E2, and the other half
            // are raw bytes from 128 to 255.
            bytes += b < 128 ? starters[static_cast<std::size_t>(b) % starters.size()] : static_cast<char>(b);
        }
        KeyDecoder decoder(round % 2 == 0);
        std::vector<LocalKey> keys;
        for (const char c : bytes) {
            decoder.feed(static_cast<std::uint8_t>(c), keys);
        }
        decoder.finish(keys);
        EXPECT_FALSE(decoder.pending());
        // No byte may yield more than one key, even when a broken sequence is given up and its
        // last byte is read afresh.
        EXPECT_LE(keys.size(), bytes.size());
    }
}

}  // namespace
}  // namespace sky::platform
