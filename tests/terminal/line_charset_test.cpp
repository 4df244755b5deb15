#include "terminal/line_charset.hpp"

#include <gtest/gtest.h>

#include "doubles/utf8_cases.hpp"

namespace sky::terminal {
namespace {

TEST(Utf8Keys, AUtf8CallersGlyphsComeBackAsTheirPcBytesAndNothingElseDoes) {
    for (const auto& c : testing::utf8Cases) {
        Utf8Keys decoder;
        Keys keys;
        for (const char byte : c.bytes + "q") {
            decoder.receive(static_cast<std::uint8_t>(byte), keys);
        }
        Keys expected;
        if (c.cp437) {
            expected.push_back(*c.cp437);
        }
        expected.push_back('q');
        EXPECT_EQ(keys, expected) << c.name;
    }
}

}  // namespace
}  // namespace sky::terminal
